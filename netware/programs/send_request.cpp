#include "netware/programs/send_request.hpp"

#include <strings.h>

namespace qw::netware {

std::optional<SendRequest> ParseSendArguments(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) return std::nullopt;
    const std::string& target = arguments[1];
    const std::size_t slash = target.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == target.size()) {
        return std::nullopt;
    }
    return SendRequest{arguments[0], target.substr(0, slash), target.substr(slash + 1)};
}

bool IsEveryone(std::string_view name) {
    constexpr std::string_view kEveryone = "EVERYONE";
    return name.size() == kEveryone.size() &&
           strncasecmp(name.data(), kEveryone.data(), name.size()) == 0;
}

}  // namespace qw::netware
