#include "base/process/forked_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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

std::optional<PipeEnds> Pipe() {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    return PipeEnds{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

namespace {

constexpr int kReapPollMs = 5;

void FlushStreams() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

}  // namespace

pid_t RunInChild(const std::function<int()>& body) {
    FlushStreams();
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

int AwaitChildUntil(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    int waitStatus = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &waitStatus, WNOHANG);
        if (ended == pid) return waitStatus;
        if (ended < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            return AwaitChild(pid);
        }
        pollfd none{-1, 0, 0};
        poll(&none, 0, kReapPollMs);
    }
}

bool RunDetached(const std::function<void()>& body) {
    FlushStreams();
    const pid_t first = fork();
    if (first < 0) return false;
    if (first == 0) {
        // Forked once more and ended at once, so the process left running is nobody's child
        // but the reaper's.
        if (fork() != 0) _exit(0);
        setsid();
        const UniqueFd null(open("/dev/null", O_RDWR | O_CLOEXEC));
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null.Get(), fd);
        try {
            body();
        } catch (...) {
            _exit(kChildThrew);
        }
        _exit(0);
    }
    AwaitChild(first);
    return true;
}

}  // namespace qw::base
