// A part of this program run in a child process of its own (no other program started): the
// two talk over a pair of sockets or a pipe, and the parent waits for the child's end, or
// lets it go to run on detached.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>

#include "base/unique_fd/unique_fd.hpp"

namespace qw::base {

struct SocketEnds {
    UniqueFd parent;
    UniqueFd child;
};

// A connected pair of sequenced-packet sockets, close-on-exec; nothing (errno set) when the
// system gives none.
std::optional<SocketEnds> PacketSockets();

struct PipeEnds {
    UniqueFd read;
    UniqueFd write;
};

// A pipe, close-on-exec at both ends; nothing (errno set) when the system gives none.
std::optional<PipeEnds> Pipe();

// The child's status when its body throws.
inline constexpr int kChildThrew = 70;

// Runs body in a forked child, which then ends with the status body returns; here, the
// child's process id, or -1 (errno set). What the C and C++ streams hold is written first,
// so that it is not written by both.
pid_t RunInChild(const std::function<int()>& body);

// The child's wait status as waitpid gives it, waited for through signals; -1 when it cannot
// be waited for.
int AwaitChild(pid_t pid);

// As AwaitChild, but a child still running at the deadline is killed first. Meant for a
// child that has closed its output, so is about to end: its end is looked for every few
// milliseconds.
int AwaitChildUntil(pid_t pid, std::chrono::steady_clock::time_point deadline);

// Runs body in a process that is no child of this one (its parent, forked for that, has
// ended and been waited for when this returns), in a session of its own, its standard
// streams on /dev/null: nobody here waits for it, and the end of this process's group leaves
// it. False (errno set) when it could not be forked.
bool RunDetached(const std::function<void()>& body);

}  // namespace qw::base
