#include "main/user_list_reader.hpp"

#include "console/errors.hpp"

namespace qw {

namespace {

constexpr int kHeadingLines = 4;
constexpr std::size_t kNameStart = 12;  // characters 13 to 27, counted from 0
constexpr std::size_t kNameLength = 15;

}  // namespace

UserListReader::UserListReader() {
    list_.names.emplace_back();
}

void UserListReader::Feed(std::string_view bytes) {
    for (char byte : bytes) TakeByte(byte);
}

void UserListReader::TakeByte(char byte) {
    if (carriageReturn_) {
        carriageReturn_ = false;
        if (byte == '\n') {
            EndLine();
            return;
        }
        TakeContent('\r');  // a CR inside a line is content
    }
    if (byte == '\r') {
        carriageReturn_ = true;
        lineStarted_ = true;
    } else if (byte == '\n') {
        EndLine();
    } else {
        TakeContent(byte);
    }
}

void UserListReader::TakeContent(char byte) {
    lineStarted_ = true;
    if (column_ >= kNameStart && column_ < kNameStart + kNameLength) slice_ += byte;
    ++column_;
}

void UserListReader::EndLine() {
    ++linesDone_;
    if (linesDone_ > kHeadingLines) list_.names.push_back(slice_);
    column_ = 0;
    slice_.clear();
    lineStarted_ = false;
}

UserList UserListReader::Finish() {
    carriageReturn_ = false;  // a CR at the very end closes the last line
    if (lineStarted_) EndLine();
    if (linesDone_ <= kHeadingLines) list_.errorNumber = err::InputPastEnd;
    if (list_.errorNumber != 0) list_.names.clear();
    list_.userCount = list_.errorNumber == 0 ? static_cast<int>(list_.names.size()) : 0;
    return list_;
}

UserList ParseUserList(std::string_view bytes) {
    UserListReader reader;
    reader.Feed(bytes);
    return reader.Finish();
}

}  // namespace qw
