// Running a built stand-in as a child process in a session of its own, with a chosen
// environment, standard input and (optionally) controlling terminal.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace qw::netware::testing {

struct Identity {
    uid_t uid = 0;
    gid_t gid = 0;
};

struct ChildOptions {
    std::vector<std::string> argv;         // argv[0] is the program file
    std::vector<std::string> environment;  // "NAME=value"
    std::string standardInput = "/dev/null";
    std::string controllingTerminal;  // "" for none
    std::optional<Identity> runAs;    // another account, with no other groups (needs root)
};

struct ChildResult {
    int status = -1;  // exit status; 128 + signal when a signal ended it
    std::string out;
    std::string err;
};

// Standard output and error go to files in scratchDirectory, read back once it ended.
ChildResult RunChild(const ChildOptions& options, const std::string& scratchDirectory);

}  // namespace qw::netware::testing
