// A part of this program run in a child process of its own (no other program started): the
// two talk over a pair of sockets, and the parent waits for the child's end.
#pragma once

#include <sys/types.h>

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

// The child's status when its body throws.
inline constexpr int kChildThrew = 70;

// Runs body in a forked child, which then ends with the status body returns; here, the
// child's process id, or -1 (errno set). What the C and C++ streams hold is written first,
// so that it is not written by both.
pid_t RunInChild(const std::function<int()>& body);

// The child's wait status as waitpid gives it, waited for through signals; -1 when it cannot
// be waited for.
int AwaitChild(pid_t pid);

}  // namespace qw::base
