// This host as the one server the stand-ins know.
#pragma once

#include <string>
#include <string_view>

namespace qw::netware {

std::string HostName();  // as the system has it, short or full
std::string ShortName(std::string_view hostName);

// A server name given by the user names hostName: the same name or its first label,
// in any case.
bool ServerMatches(std::string_view server, std::string_view hostName);

// localhost (in any case), 127.0.0.1 or ::1: this host whatever it is called.
bool IsLoopbackName(std::string_view server);

// A loopback name, the host name or its first part, and for a dotted server name also the
// host's canonical (fully qualified) name, in any case.
bool NamesThisHost(std::string_view server);

}  // namespace qw::netware
