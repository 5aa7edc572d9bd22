/*
 * Splits the captured output of a remote command into lines, keeps those after the version line,
 * and makes a line fit for the screen.
 */
#include "netware/remote/remote_reply.hpp"

namespace qw::netware {

Reply ReadReply(std::string_view output, std::string_view version) {
    Reply reply;
    std::size_t pos = 0;
    while (pos < output.size() && reply.lines.size() < kReplyLinesCap) {
        std::size_t end = output.find('\n', pos);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(pos, end - pos);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Also ends the loop when the last line has no newline: for "a\nb" the second pass sets
        // end to 3 and pos to 4, past the size.
        pos = end + 1;
        if (reply.answered) {
            reply.lines.emplace_back(line);
        } else if (line == version) {
            reply.answered = true;
        }
    }
    return reply;
}

std::string ScreenLine(std::string_view line) {
    std::string shown(line.substr(0, kReplyLineCap));
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    }
    return shown;
}

}  // namespace qw::netware
