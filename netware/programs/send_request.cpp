/*
 * Splits the target at its first "/", so "host/a/b" gives the server "host" and the name "a/b";
 * the message is passed on as it was typed.
 */
#include "netware/programs/send_request.hpp"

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

}  // namespace qw::netware
