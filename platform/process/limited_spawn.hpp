// Starting a program under a file size limit that it cannot raise. posix_spawn has no
// attribute for a resource limit, and one set on the child after the spawn comes too late:
// the program may have raised its own limit by then. So this child is forked and sets the
// limit, soft and hard, on itself before it runs the program.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

namespace qw::pc {

// As posix_spawn with SpawnAttributes and the child descriptors the other programs get
// (standard input /dev/null, output and error as given, nothing else open), and the file
// size limit (and no core file) in the child alone. 0 with pid set, or the errno of why
// the program could not be started.
int SpawnWithFileSizeLimit(pid_t& pid, const char* program, char* const argv[],
                           char* const environment[], int outputFd, int errorFd, rlim_t bytes);

}  // namespace qw::pc
