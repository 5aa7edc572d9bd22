/*
 * Collects lines in the order they happen, each marked for standard output or standard error, and
 * turns them into printable text only when asked. Command output and reasons share one path that
 * splits, drops blank lines and limits the amount; notices are added whole. The stored bytes stay
 * in code page 437, so the choice between UTF-8 and ASCII can wait until the end.
 */
#include "main/exit_report.hpp"

#include <cstdint>
#include <cstdio>

#include "base/cp437/cp437.hpp"

namespace qw {

namespace {

constexpr std::size_t kMostLinesPerCommand = 20;
constexpr std::size_t kLongestLine = 240;

std::string Shown(std::string_view line, bool utf8) {
    std::string text;
    for (const char c : line) {
        const auto code = static_cast<std::uint8_t>(c);
        // Tested before the control characters, since a tab is one of them and would otherwise
        // vanish and join two words.
        if (code == '\t') {
            text += ' ';
        } else if (code < 0x20 || code == 0x7F) {
            // Dropping ESC alone defuses a terminal sequence: its remaining characters, such as
            // "[31m", come out as plain text.
            continue;
        } else if (utf8) {
            text += base::cp437::ToUtf8(std::string_view(&c, 1));
        } else {
            text += code < 0x80 ? c : base::cp437::ToAscii(code);
        }
    }
    return text;
}

// 0xFF counts as blank because BindBlanks puts it in place of the spaces in a message, which a
// command may print back.
bool Blank(std::string_view line) {
    return line.find_first_not_of(" \t\r\xFF") == std::string_view::npos;
}

}  // namespace

void ExitReport::AddCommandOutput(std::string_view output) {
    AddLines(output, false);
}

void ExitReport::AddReasons(std::string_view reasons) {
    AddLines(reasons, true);
}

void ExitReport::AddLines(std::string_view output, bool error) {
    std::vector<std::string_view> lines;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        if (!Blank(line)) lines.push_back(line.substr(0, kLongestLine));
        if (end == std::string_view::npos) break;
        output.remove_prefix(end + 1);
    }
    auto first = lines.begin();
    // With 25 non-blank lines, the notice and the last 20 are stored and the first five are
    // dropped.
    if (lines.size() > kMostLinesPerCommand) {
        // Told with the lines it is about, on their stream.
        lines_.push_back({error, "quillwire: earlier lines of the command's output left out"});
        first = lines.end() - kMostLinesPerCommand;
    }
    // Copied here, as the views point into the caller's buffer.
    for (; first != lines.end(); ++first) lines_.push_back({error, std::string(*first)});
}

void ExitReport::AddNotice(std::string_view notice) {
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, which leaves an
    // empty notice.
    notice = notice.substr(0, notice.find_last_not_of(' ') + 1);
    lines_.push_back({true, "quillwire: " + std::string(notice)});
}

std::string ExitReport::ForTerminal(bool utf8) const {
    std::string text;
    for (const Line& line : lines_) text += Shown(line.text, utf8) + "\n";
    return text;
}

std::vector<ExitReport::Part> ExitReport::ForStreams(bool utf8) const {
    std::vector<Part> parts;
    for (const Line& line : lines_) {
        // A new part starts only where the stream changes: output, output, error, output gives
        // three parts.
        if (parts.empty() || parts.back().error != line.error) parts.push_back({line.error, ""});
        parts.back().text += Shown(line.text, utf8) + "\n";
    }
    return parts;
}

void WriteExitReport(const ExitReport& report, bool utf8) {
    for (const ExitReport::Part& part : report.ForStreams(utf8)) {
        std::FILE* stream = part.error ? stderr : stdout;
        std::fwrite(part.text.data(), 1, part.text.size(), stream);
        std::fflush(stream);
    }
}

}  // namespace qw
