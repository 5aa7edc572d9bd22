// The answer of a stand-in on another host: its version line, then lines of text. Anything
// before the version line (a login script's chatter) is not the stand-in's and is dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qw::netware {

inline constexpr std::size_t kReplyLineCap = 200;
inline constexpr std::size_t kReplyLinesCap = 1000;

struct Reply {
    bool answered = false;           // the version line came
    std::vector<std::string> lines;  // after it, without line ends, at most kReplyLinesCap
};

Reply ReadReply(std::string_view output, std::string_view version);

// A report line for the screen: printable ASCII only (anything else "?"), cut to the cap.
std::string ScreenLine(std::string_view line);

}  // namespace qw::netware
