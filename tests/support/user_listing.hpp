// What the network's list command prints, for the fixture commands the tests put on the PATH.
#pragma once

#include <string>
#include <vector>

namespace qw::test {

// A user line as the list command prints it: the login name in characters 13 to 27.
std::string UserLine(int connection, const std::string& name);
// Four heading lines for server FS1, then one line per name.
std::string Listing(const std::vector<std::string>& names, const std::string& lineEnd = "\r\n");
std::vector<std::string> NumberedUsers(int count);  // USER001, USER002, ...

}  // namespace qw::test
