/*
 * Opens Unix-domain stream sockets at file system paths and sends bytes over them. A path is first
 * copied into a fixed-size address and refused when too long; one process then binds, listens and
 * takes connections one by one, while others connect. Descriptors are held by UniqueFd from the
 * moment they are opened, so a step that fails returns without keeping them.
 */
#include "base/process/local_sockets.hpp"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>

namespace qw::base {
namespace {

// One byte of sun_path is kept for the closing null: 107 characters and the null fill its 108
// bytes.
static_assert(kLongestSocketPath + 1 == sizeof(sockaddr_un{}.sun_path));

bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (!FitsSocketPath(path)) return false;
    path.copy(address.sun_path, path.size());
    return true;
}

const sockaddr* AsAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

}  // namespace

bool FitsSocketPath(const std::string& path) {
    return path.size() <= kLongestSocketPath;
}

UniqueFd ListeningSocket(const std::string& path) {
    sockaddr_un address{};
    if (!FillAddress(path, address)) {
        errno = ENAMETOOLONG;
        return UniqueFd();
    }
    UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // bind creates the socket file and fails with EADDRINUSE when path already exists, so a file
    // left there must be gone before this call.
    if (!listener.Valid() || bind(listener.Get(), AsAddress(address), sizeof address) != 0 ||
        listen(listener.Get(), SOMAXCONN) != 0) {
        return UniqueFd();
    }
    return listener;
}

UniqueFd ConnectedSocket(const std::string& path, int& error) {
    sockaddr_un address{};
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid() || !FillAddress(path, address)) {
        error = EINVAL;
        return UniqueFd();
    }
    if (connect(fd.Get(), AsAddress(address), sizeof address) != 0) {
        error = errno;
        return UniqueFd();
    }
    return fd;
}

UniqueFd AcceptedSocket(int listener) {
    return UniqueFd(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

bool SendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only a part: when 4 of 10 bytes are taken, the next round sends the other
        // 6. So on false some bytes may already have gone out.
        const ssize_t count = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

}  // namespace qw::base
