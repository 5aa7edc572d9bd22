// Starting a program under a file size limit that it cannot raise. posix_spawn has no
// attribute for a resource limit, and one set on the child after the spawn comes too late:
// the program may have raised its own limit by then. So this child is forked and sets the
// limit, soft and hard, on itself before it runs the program.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

namespace qw::base {

// A child's standard descriptors and where it starts.
struct ChildSetup {
    int inputFd = -1;  // -1: /dev/null
    int outputFd = -1;
    int errorFd = -1;
    const char* directory = nullptr;  // nullptr: the parent's
};

// As posix_spawn with SpawnAttributes and the child descriptors the other programs get
// (standard input, output and error as set up, nothing else open), and the file size limit
// (and no core file) in the child alone. 0 with pid set, or the errno of why the program
// could not be started.
int SpawnWithFileSizeLimit(pid_t& pid, const char* program, char* const argv[],
                           char* const environment[], const ChildSetup& setup, rlim_t bytes);

}  // namespace qw::base
