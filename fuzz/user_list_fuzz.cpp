// The user-list reader on any file. The first byte chooses how the file arrives in pieces
// (as reads of different sizes return it); the rest is the file. Every way of cutting it
// must give what a plain reading of the lines gives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/errors.hpp"
#include "main/user_list_reader.hpp"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "user list: %s\n", what);
    std::abort();
}

// The lines of a text file: ended by LF, one CR before it dropped.
std::vector<std::string> Lines(std::string_view file) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        const bool ended = end != std::string_view::npos;
        if (!ended) end = file.size();
        std::string line(file.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = ended ? end + 1 : end;
    }
    return lines;
}

// What the list should be: four heading lines, then every user line, whose names are
// characters 13 to 27; a last line without its LF is a list cut short.
qw::UserList Expected(std::string_view file) {
    const std::vector<std::string> lines = Lines(file);
    qw::UserList list;
    if (lines.size() <= 4 || file.back() != '\n') {
        list.errorNumber = qw::err::InputPastEnd;
        return list;
    }
    list.names.emplace_back();
    for (std::size_t i = 4; i < lines.size(); ++i) {
        list.names.push_back(lines[i].size() > 12 ? lines[i].substr(12, 15) : std::string());
    }
    list.userCount = static_cast<int>(list.names.size());
    return list;
}

qw::UserList ReadInPieces(std::string_view file, std::uint8_t pieceSeed) {
    qw::UserListReader reader;
    std::size_t at = 0;
    std::size_t piece = pieceSeed % 7 + 1;
    while (at < file.size()) {
        const std::string_view bytes = file.substr(at, piece);
        at += bytes.size();
        reader.Feed(bytes);
        piece = piece * 5 % 13 + 1;  // uneven pieces, so a CR LF falls across a cut
    }
    return reader.Finish();
}

void ExpectSame(const qw::UserList& read, const qw::UserList& expected) {
    if (read.errorNumber != expected.errorNumber) Fail("a different error");
    if (read.userCount != expected.userCount) Fail("a different count");
    if (read.names != expected.names) Fail("different names");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    const qw::UserList expected = Expected(file);
    ExpectSame(qw::ParseUserList(file), expected);
    ExpectSame(ReadInPieces(file, data[0]), expected);
    return 0;
}
