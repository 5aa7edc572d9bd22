/*
 * Goes upward from 0 because open returns the lowest free descriptor, which is then the closed one
 * being filled.
 */
#include "netware/programs/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qw::netware {

bool OpenMissingStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        if (open("/dev/null", O_RDWR) != fd) return false;
    }
    return true;
}

}  // namespace qw::netware
