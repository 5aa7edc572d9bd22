#include "netware/message_line.hpp"

#include "netware/terminal_text.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kFieldCap = 32;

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

std::string MessageLine(const Sender& sender, std::string_view clockTime,
                        std::string_view cleanText) {
    // CR LF first, so the line does not run on from whatever the terminal shows; CR LF
    // also at the end, as the terminal may be in raw mode and add no CR of its own.
    std::string line = "\a\r\nMessage from " + PrintableName(sender.user, kFieldCap) + "@" +
                       PrintableName(sender.host, kFieldCap);
    if (!sender.terminal.empty()) line += " on " + PrintableName(sender.terminal, kFieldCap);
    line += " at " + PrintableName(clockTime, kFieldCap) + ": ";
    line += cleanText;
    line += "\r\n";
    return line;
}

}  // namespace qw::netware
