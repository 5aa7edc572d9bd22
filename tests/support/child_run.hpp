// Running a built stand-in as a child process in a session of its own, with a chosen
// environment, standard input and (optionally) controlling terminal.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qw::test {

struct ChildOptions {
    std::vector<std::string> argv;         // argv[0] is the program file
    std::vector<std::string> environment;  // "NAME=value"
    std::string standardInput = "/dev/null";
    std::string controllingTerminal;       // "" for none
    gid_t group = static_cast<gid_t>(-1);  // the real group to run with (root only); -1 keeps ours
};

struct ChildResult {
    int status = -1;  // exit status; 128 + signal when a signal ended it
    std::string out;
    std::string err;
};

// Standard output and error go to files in scratchDirectory, read back once it ended.
ChildResult RunChild(const ChildOptions& options, const std::string& scratchDirectory);

// The same in two steps, for a test that looks at the child while it runs.
pid_t StartChild(const ChildOptions& options, const std::string& scratchDirectory);
ChildResult WaitForChild(pid_t pid, const std::string& scratchDirectory);

}  // namespace qw::test
