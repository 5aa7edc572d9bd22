#include "netware/message_line.hpp"

#include <algorithm>
#include <iterator>

#include "netware/terminal_text.hpp"
#include "platform/cp437/utf8.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kFieldCap = 32;

// The characters beyond ASCII that every terminal draws one column wide: Latin letters and
// signs that East Asian width tables call neutral. The rest of the code page (box lines,
// Greek, most accented small letters, ±, °) is "ambiguous": one column on most terminals,
// two where the terminal is set to draw such characters wide.
constexpr char32_t kAlwaysNarrow[] = {
    0x00A0, 0x00A2, 0x00A3, 0x00A5, 0x00AB, 0x00AC, 0x00B5, 0x00BB, 0x00C4, 0x00C5,
    0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E2, 0x00E4, 0x00E5, 0x00E7, 0x00EB,
    0x00EE, 0x00EF, 0x00F1, 0x00F4, 0x00F6, 0x00FB, 0x00FF, 0x0192, 0x20A7,
};

// The widest a terminal may draw the character: a row counted so never reaches the
// terminal's width, however it draws them, and a row shorter than it might be is harmless.
int ColumnsOf(const pc::utf8::Step& step) {
    if (step.kind != pc::utf8::Step::Kind::Complete || step.length == 1) return 1;
    return std::ranges::find(kAlwaysNarrow, step.character) != std::end(kAlwaysNarrow) ? 1 : 2;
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
        return "--:--";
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
    line += " at " + PrintableName(clockTime, kFieldCap) + ": ";
    line += cleanText;
    return "\a\r\n" + BrokenIntoRows(line, columns) + "\r\n";
}

}  // namespace qw::netware
