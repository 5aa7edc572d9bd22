/*
 * Keeps the three standard descriptors occupied from the start, and at the end lets a failed flush
 * of standard output override the program's status.
 */
#include "netware/programs/standard_streams.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace qw::netware {

bool OpenMissingStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open takes the lowest free descriptor and the lower ones are already filled, so any
        // other result means it failed.
        if (open("/dev/null", O_RDWR) != fd) return false;
    }
    return true;
}

int StatusWithOutputWritten(const char* program, int status) {
    std::cout.flush();
    if (std::cout) return status;
    // The failed write is the last system call the stream made.
    const int error = errno != 0 ? errno : EIO;
    std::cerr << program << ": write error: " << std::strerror(error) << "\n";
    return EXIT_FAILURE;
}

}  // namespace qw::netware
