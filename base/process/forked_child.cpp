#include "base/process/forked_child.hpp"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace qw::base {

std::optional<SocketEnds> PacketSockets() {
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
    return SocketEnds{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

pid_t RunInChild(const std::function<int()>& body) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Whatever happens in the child ends there: it never returns into its parent's work.
    try {
        _exit(body());
    } catch (...) {
        _exit(kChildThrew);
    }
}

int AwaitChild(pid_t pid) {
    int waitStatus = 0;
    while (waitpid(pid, &waitStatus, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return waitStatus;
}

}  // namespace qw::base
