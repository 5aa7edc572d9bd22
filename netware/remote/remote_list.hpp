// userlist for a server that is another host: that host's own userlist, run through ssh
// as `userlist --serve`, its listing passed on under a heading naming the server.
#pragma once

#include <string>

namespace qw::netware {

inline constexpr const char* kListServeWord = "--serve";

// Writes the listing to standard output, or one line to standard error saying why there is
// none. The exit status for userlist.
int ListRemoteHost(const std::string& server);

}  // namespace qw::netware
