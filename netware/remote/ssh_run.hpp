// Running the ssh client: the request fed to its standard input, its standard output and
// error captured (never left to reach the screen), and a deadline so nothing hangs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw::netware {

struct SshRun {
    bool started = false;
    int startErrno = 0;
    int status = -1;  // exit status, 128 + signal
    bool timedOut = false;
    std::string out;
    std::string err;
};

// argv[0] is the program's absolute path (anything else is not run). Output beyond a generous cap
// is dropped.
SshRun RunSsh(const std::vector<std::string>& argv, std::string_view input, int deadlineSeconds);

}  // namespace qw::netware
