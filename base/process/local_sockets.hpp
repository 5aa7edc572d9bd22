// Stream sockets at a path of the file system, by which the processes of one run find each
// other: one listens, the others connect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/unique_fd/unique_fd.hpp"

namespace qw::base {

// The longest path a socket can be bound to or reached at.
inline constexpr std::size_t kLongestSocketPath = 107;

bool FitsSocketPath(const std::string& path);

// Bound to path and listening, close-on-exec; not Valid() (errno set) when it cannot be.
UniqueFd ListeningSocket(const std::string& path);

// Connected to whoever listens at path; not Valid() when nobody does, error then saying why
// (EINVAL for a path that cannot name a socket).
UniqueFd ConnectedSocket(const std::string& path, int& error);

// All of bytes on a connected socket, never raising SIGPIPE; false when the other end is gone.
bool SendAll(int socket, std::string_view bytes);

// The next connection to the listener, close-on-exec; not Valid() (errno set) when none.
UniqueFd AcceptedSocket(int listener);

}  // namespace qw::base
