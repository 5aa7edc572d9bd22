// The SEND command line: SEND MESSAGE SERVER/NAME, with no options.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qw::netware {

inline constexpr const char* kSendUsage = "usage: SEND MESSAGE SERVER/NAME";

struct SendRequest {
    std::string message;  // code page 437, the character 255 standing for a blank
    std::string server;
    std::string name;  // a login name, or the group EVERYONE
};

// The arguments after the program name. Nothing for too few or too many, a target without
// "/", or an empty server or name. A message that begins with "-" is still the message.
std::optional<SendRequest> ParseSendArguments(const std::vector<std::string>& arguments);

}  // namespace qw::netware
