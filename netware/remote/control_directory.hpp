// The private directory of ssh's control sockets. A socket there lets anyone who can reach it
// send over the user's connection, so the directory must be the user's alone, and so must the
// way to it: a parent that another user can write lets them swap in a directory of their own
// between the check and ssh's use of it.
#pragma once

#include <string>

namespace qw::netware {

struct ControlDirectory {
    std::string path;     // with its links resolved: what ssh is given; "" when refused
    std::string problem;  // why it is refused
};

// Made (mode 0700) when missing. Used when it is no link, a directory of the user's that
// nobody else can enter, and every directory from / down to it is owned by root or the user
// and writable by nobody else, or else sticky (as /tmp: there only an entry's owner can
// move or remove it).
ControlDirectory CheckControlDirectory(const std::string& dir);

}  // namespace qw::netware
