/*
 * Decides whether a server name means this machine, trying the cheapest test first: loopback
 * names, then the system's host name, and the resolver only for a dotted name that still has no
 * match.
 */
#include "netware/local/host_names.hpp"

#include <netdb.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <memory>

namespace qw::netware {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Equal sizes are required first, so alpha does not match the start of alphabet, and neither
    // view needs a terminating NUL.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Only asked for a dotted name that the host name did not match, so an ordinary send
// does no name lookup.
std::string CanonicalName(const std::string& hostName) {
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0) return "";
    // Frees the resolver's list on return, after the name has been copied into the result.
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, freeaddrinfo);
    return found->ai_canonname != nullptr ? found->ai_canonname : "";
}

}  // namespace

std::string HostName() {
    // The zeroed array and the size less one keep a terminator even when the name is cut.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

std::string ShortName(std::string_view hostName) {
    return std::string(hostName.substr(0, hostName.find('.')));
}

bool ServerMatches(std::string_view server, std::string_view hostName) {
    return !server.empty() &&
           (SameIgnoringCase(server, hostName) || SameIgnoringCase(server, ShortName(hostName)));
}

bool IsLoopbackName(std::string_view server) {
    return SameIgnoringCase(server, "localhost") || server == "127.0.0.1" || server == "::1";
}

bool NamesThisHost(std::string_view server) {
    if (IsLoopbackName(server)) return true;
    const std::string hostName = HostName();
    if (ServerMatches(server, hostName)) return true;
    if (server.find('.') == std::string_view::npos) return false;
    const std::string canonical = CanonicalName(hostName);
    return !canonical.empty() && ServerMatches(server, canonical);
}

}  // namespace qw::netware
