/*
 * Turns a directory name into a link-free path or a reason for refusing it. The spelling is
 * checked first; then the directory is made if missing, resolved and measured, and last its
 * resolved path is walked by descriptor from the root. The first problem found ends the work, and
 * an empty problem string means success at every level.
 */
#include "netware/remote/control_directory.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/process/local_sockets.hpp"
#include "base/unique_fd/unique_fd.hpp"

namespace qw::netware {
namespace {

// ssh's %C: a hash of 40 hex digits.
// and while the master sets up, a "." and 16 random characters behind it.
constexpr std::size_t kSocketNameLength = 40 + 17;

std::string Resolved(const std::string& dir) {
    // realpath allocates the buffer with malloc, hence free as the deleter. On failure nothing is
    // freed, and errno still holds the reason the caller reports.
    const std::unique_ptr<char, decltype(&std::free)> path(realpath(dir.c_str(), nullptr),
                                                           &std::free);
    return path ? std::string(path.get()) : std::string();
}

// "" when nobody but root and the user can change what the directory holds.
std::string ParentProblem(const struct stat& info) {
    if (!S_ISDIR(info.st_mode)) return "is not a directory";
    if (info.st_uid != 0 && info.st_uid != getuid()) return "belongs to someone else";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) {
        return "can be written by others";
    }
    return "";
}

// Walks the resolved path from / without following a link, each step checked as it is
// opened; "" when all of it is safe.
std::string PathProblem(const std::string& path) {
    UniqueFd at(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string walked = "/";
    std::size_t pos = 1;
    for (;;) {
        struct stat info {};
        if (!at.Valid() || fstat(at.Get(), &info) != 0) return walked + ": " + std::strerror(errno);
        // pos stands just past the slash after the current directory. For "/a/b", 4 bytes long, it
        // is 1 at the root, 3 at "/a" and 5 at "/a/b", which is therefore the last.
        const bool last = pos > path.size();
        if (last) {
            if (info.st_uid != getuid()) return "belongs to someone else";
            if ((info.st_mode & 077) != 0) return "open to others (it must be mode 0700)";
            return "";
        }
        if (const std::string problem = ParentProblem(info); !problem.empty()) {
            return "its parent " + walked + " " + problem;
        }
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(pos, end - pos);
        // Opening relative to the directory just checked keeps a later rename above it from
        // redirecting the walk. A failed open is reported at the top of the next round, when
        // walked already includes this name.
        at =
            UniqueFd(openat(at.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        walked += (walked.size() > 1 ? "/" : "") + name;
        pos = end + 1;
    }
}

std::string DirectoryProblem(const std::string& dir, std::string& resolved) {
    if (!dir.starts_with('/')) return "not a path from /";
    if (dir.find('%') != std::string::npos) return "holds a %, which ssh would expand";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
    struct stat info {};
    if (lstat(dir.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return "not a directory";
    resolved = Resolved(dir);
    if (resolved.empty()) return std::strerror(errno);
    // Checked again because a link's target can bring in a % that the given name did not have.
    if (resolved.find('%') != std::string::npos) return "holds a %, which ssh would expand";
    // The 1 is the slash before the socket's name: a directory of 30 bytes needs 30 + 1 + 57 = 88.
    if (resolved.size() + 1 + kSocketNameLength > base::kLongestSocketPath) {
        return "path too long";
    }
    return resolved == "/" ? "belongs to someone else" : PathProblem(resolved);
}

}  // namespace

ControlDirectory CheckControlDirectory(const std::string& dir) {
    ControlDirectory checked;
    checked.problem = DirectoryProblem(dir, checked.path);
    // A late refusal comes after the path was filled in, so it is emptied here.
    if (!checked.problem.empty()) checked.path.clear();
    return checked;
}

}  // namespace qw::netware
