/*
 * Gathers lines during the run, still in code page 437, and converts them when the terminal text
 * is asked for. Command output is split, thinned and shortened on the way in, while a notice gets
 * a prefix; both go to the end of one list, so the order of the calls is the order of reading.
 */
#include "main/exit_report.hpp"

#include <cstdint>

#include "platform/cp437/cp437.hpp"

namespace qw {

namespace {

constexpr std::size_t kMostLinesPerCommand = 20;
constexpr std::size_t kLongestLine = 240;

std::string Shown(std::string_view line, bool utf8) {
    std::string text;
    for (const char c : line) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code == '\t') {
            text += ' ';
        } else if (code < 0x20 || code == 0x7F) {
            continue;
        } else if (utf8) {
            // A code page 437 byte is a whole character, so it can be converted alone, though it
            // may become several bytes.
            text += pc::cp437::ToUtf8(std::string_view(&c, 1));
        } else {
            text += code < 0x80 ? c : pc::cp437::ToAscii(code);
        }
    }
    return text;
}

bool Blank(std::string_view line) {
    // 0xFF is code page 437's non-breaking space and looks empty on the screen.
    return line.find_first_not_of(" \t\r\xFF") == std::string_view::npos;
}

}  // namespace

void ExitReport::AddCommandOutput(std::string_view output) {
    std::vector<std::string_view> lines;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        if (!Blank(line)) lines.push_back(line.substr(0, kLongestLine));
        if (end == std::string_view::npos) break;
        output.remove_prefix(end + 1);
    }
    auto first = lines.begin();
    if (lines.size() > kMostLinesPerCommand) {
        AddNotice("earlier lines of the command's output left out");
        first = lines.end() - kMostLinesPerCommand;
    }
    lines_.insert(lines_.end(), first, lines.end());
}

void ExitReport::AddNotice(std::string_view notice) {
    // For a notice of blanks alone, npos + 1 wraps to 0 and the text becomes empty.
    notice = notice.substr(0, notice.find_last_not_of(' ') + 1);
    lines_.push_back("quillwire: " + std::string(notice));
}

std::string ExitReport::ForTerminal(bool utf8) const {
    std::string text;
    for (const std::string& line : lines_) text += Shown(line, utf8) + "\n";
    return text;
}

}  // namespace qw
