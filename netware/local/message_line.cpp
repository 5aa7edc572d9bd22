#include "netware/local/message_line.hpp"

#include "netware/local/terminal_text.hpp"
#include "platform/cp437/utf8.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kFieldCap = 32;
constexpr std::string_view kUnknownClock = "--:--";

// The widest a terminal may draw the character: beyond ASCII, two columns. Most of the code
// page (box lines, Greek letters, ±, °, most accented letters) is of "ambiguous" width, one
// column on most terminals and two where the terminal is set to draw such characters wide;
// a row counted so never reaches the terminal's width however it draws them, and a row
// shorter than it might be is harmless.
int ColumnsOf(const pc::utf8::Step& step) {
    return step.kind == pc::utf8::Step::Kind::Complete && step.length > 1 ? 2 : 1;
}

std::string BrokenIntoRows(std::string_view text, int columns) {
    // The last column stays empty: a terminal that wraps as soon as it is written, or a
    // character drawn wider than counted, still leaves the row's end to SEND.
    const int usable = (columns > 0 ? columns : kAssumedColumns) - 1;
    std::string rows;
    int column = 0;
    while (!text.empty()) {
        const pc::utf8::Step step = pc::utf8::Decode(text);
        const bool whole = step.kind == pc::utf8::Step::Kind::Complete;
        const std::string_view character = text.substr(0, whole ? step.length : 1);
        const int width = ColumnsOf(step);
        if (column + width > usable) {
            rows += "\r\n";
            rows += kContinuation;
            column = static_cast<int>(kContinuation.size());
        }
        rows += character;
        column += width;
        text.remove_prefix(character.size());
    }
    return rows;
}

}  // namespace

std::string ClockTime(std::time_t when) {
    std::tm local{};
    char text[8] = {};
    if (localtime_r(&when, &local) == nullptr ||
        std::strftime(text, sizeof text, "%H:%M", &local) == 0) {
        return std::string(kUnknownClock);
    }
    return text;
}

bool WideEnough(int columns) {
    return columns <= 0 || columns >= kFewestColumns;
}

std::string MessageLine(const Sender& sender, std::string_view clockTime,
                        std::string_view cleanText, int columns) {
    // CR LF first, so the line does not run on from whatever the terminal shows; CR LF
    // also at the end, as the terminal may be in raw mode and add no CR of its own.
    std::string line = "Message from " + PrintableName(sender.user, kFieldCap) + "@" +
                       PrintableName(sender.host, kFieldCap);
    if (!sender.terminal.empty()) line += " on " + PrintableName(sender.terminal, kFieldCap);
    // A time is always shown, so no two blanks meet before what follows it.
    const std::string clock = PrintableName(clockTime, kFieldCap);
    line += " at " + (clock.empty() ? std::string(kUnknownClock) : clock);
    if (!sender.claimedFrom.empty()) {
        line += " (sent from " + PrintableName(sender.claimedFrom, 2 * kFieldCap) +
                ", as the sender says)";
    }
    line += ": ";
    line += cleanText;
    return "\a\r\n" + BrokenIntoRows(line, columns) + "\r\n";
}

}  // namespace qw::netware
