#include "main/user_list_reader.hpp"

#include <algorithm>
#include <utility>

#include "console/errors.hpp"

namespace qw {

namespace {

constexpr int kHeadingLines = 4;
constexpr std::size_t kNameStart = 12;  // characters 13 to 27, counted from 0
constexpr std::size_t kNameLength = 15;

std::size_t PlainRunLength(std::string_view bytes) {
    std::size_t length = 0;
    while (length < bytes.size() && bytes[length] != '\r' && bytes[length] != '\n') ++length;
    return length;
}

}  // namespace

UserListReader::UserListReader() {
    list_.names.emplace_back();
}

void UserListReader::Feed(std::string_view bytes) {
    // A line's plain characters go as one run, not one by one: only CR and LF need a look.
    while (!bytes.empty()) {
        const std::size_t run = carriageReturn_ ? 0 : PlainRunLength(bytes);
        if (run == bytes.size()) {
            TakeContentRun(bytes);
            return;
        }
        if (run > 0) TakeContentRun(bytes.substr(0, run));
        TakeByte(bytes[run]);
        bytes.remove_prefix(run + 1);
    }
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

void UserListReader::TakeContentRun(std::string_view run) {
    lineStarted_ = true;
    const std::size_t end = column_ + run.size();
    const std::size_t from = std::max(column_, kNameStart);
    const std::size_t to = std::min(end, kNameStart + kNameLength);
    if (from < to) slice_.append(run.substr(from - column_, to - from));
    column_ = end;
}

void UserListReader::EndLine() {
    ++linesDone_;
    if (linesDone_ > kHeadingLines) list_.names.push_back(slice_);
    column_ = 0;
    slice_.clear();
    lineStarted_ = false;
}

UserList UserListReader::Finish() {
    // A last line without its line end is a list cut short (a full disk, a command that
    // failed): its name may be the start of another's, so nothing of the list is taken.
    if (lineStarted_ || linesDone_ <= kHeadingLines) list_.errorNumber = err::InputPastEnd;
    if (list_.errorNumber != 0) list_.names.clear();
    list_.userCount = list_.errorNumber == 0 ? static_cast<int>(list_.names.size()) : 0;
    return std::move(list_);  // the reader is done with it
}

UserList ParseUserList(std::string_view bytes) {
    UserListReader reader;
    reader.Feed(bytes);
    return reader.Finish();
}

}  // namespace qw
