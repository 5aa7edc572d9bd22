#include "netware/remote/run_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "base/process/forked_child.hpp"
#include "base/process/local_sockets.hpp"
#include "base/process/process.hpp"
#include "netware/remote/remote_frame.hpp"
#include "netware/remote/run_session_broker.hpp"
#include "netware/remote/run_session_wire.hpp"

namespace qw::netware {
namespace {

using Clock = base::DeadlineClock;

constexpr std::string_view kSocketPrefix = "serve-";
// The mark of a host without a serving side: the run's further SENDs there start none.
constexpr std::string_view kPlainPrefix = "plain-";
// Starting the serving process takes a fork and a bind; its ssh session comes later.
constexpr auto kStartTime = std::chrono::seconds(5);
// Past the serving process's own deadline for the request, which it answers by.
constexpr int kReplySlackSeconds = 5;
constexpr int kAttempts = 3;
constexpr std::size_t kReplyCap = (1 << 20) + (64 << 10) + 64;

std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A name of fixed length for the host, however long its own: the socket's whole path must
// fit into 107 bytes. The serving process checks the host it is asked for.
std::string HostKey(const std::string& server) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (const char c : Lowered(server)) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Everything the other end sends until it closes, up to the deadline; false past it.
bool ReadToEnd(int fd, std::string& into, Clock::time_point deadline) {
    char buffer[16384];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting{fd, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) == 0) return false;
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return true;
        if (into.size() < kReplyCap) into.append(buffer, static_cast<std::size_t>(count));
    }
}

// The serving process, detached: no child of this SEND (which the program waits for) and
// in a session of its own (the program ends what a command leaves in its process group).
// True once it listens, or another one does.
bool StartServing(const SshSettings& settings, const std::string& server, const std::string& path,
                  int deadlineSeconds) {
    std::optional<base::PipeEnds> ready = base::Pipe();
    if (!ready) return false;
    const bool started = base::RunDetached([&] {
        ready->read.Reset();
        UniqueFd listener = base::ListeningSocket(path);
        const char said = listener.Valid() ? '1' : '0';
        (void)!write(ready->write.Get(), &said, 1);
        ready->write.Reset();
        if (listener.Valid()) {
            ServeRunSession(settings, server, path, std::move(listener), deadlineSeconds);
        }
    });
    if (!started) return false;
    ready->write.Reset();
    pollfd waiting{ready->read.Get(), POLLIN, 0};
    char said = '0';
    const int waitMs =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kStartTime).count());
    if (poll(&waiting, 1, waitMs) <= 0 || read(ready->read.Get(), &said, 1) != 1) return false;
    // Refused a bind, another SEND's serving process may have the path by now.
    return true;
}

struct Exchanged {
    std::optional<SshRun> run;
    bool unusable = false;  // the host has no serving side
};

Exchanged Exchange(int fd, const std::string& server, const std::string& frame,
                   int deadlineSeconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(deadlineSeconds + kReplySlackSeconds);
    std::string reply;
    Exchanged exchanged;
    if (!base::SendAll(fd, "send " + Lowered(server) + "\n" + frame) ||
        shutdown(fd, SHUT_WR) != 0) {
        return exchanged;
    }
    if (!ReadToEnd(fd, reply, deadline)) {
        SshRun late;
        late.started = true;
        late.timedOut = true;
        exchanged.run = late;
        return exchanged;
    }
    exchanged.unusable = PastLine(reply, kUnusable) == reply.size();
    if (exchanged.unusable) return exchanged;
    exchanged.run = DecodeRunResult(reply);
    if (exchanged.run) return exchanged;
    // The serving process went away half-way: its session is lost.
    SshRun lost;
    lost.started = true;
    lost.status = 255;
    lost.err = "Connection closed by the run's serving session\n";
    exchanged.run = lost;
    return exchanged;
}

}  // namespace

std::optional<SshRun> SendOverRunSession(const SshSettings& settings, const std::string& server,
                                         const std::string& frame, int deadlineSeconds) {
    if (settings.runDirectory.empty() || settings.program.empty()) return std::nullopt;
    const std::string key = HostKey(server);
    const std::string path = settings.runDirectory + "/" + std::string(kSocketPrefix) + key;
    const std::string plain = settings.runDirectory + "/" + std::string(kPlainPrefix) + key;
    struct stat info {};
    if (!base::FitsSocketPath(path) || lstat(plain.c_str(), &info) == 0) return std::nullopt;
    // A SEND that is stopped while it waits leaves the session to notice its going.
    signal(SIGPIPE, SIG_IGN);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int error = 0;
        if (const UniqueFd fd = base::ConnectedSocket(path, error); fd.Valid()) {
            Exchanged exchanged = Exchange(fd.Get(), server, frame, deadlineSeconds);
            if (exchanged.unusable) {
                const UniqueFd mark(open(
                    plain.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            }
            return exchanged.run;
        }
        if (error == ECONNREFUSED) {
            // A socket whose process has gone (killed outright).
            if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) unlink(path.c_str());
        } else if (error != ENOENT) {
            return std::nullopt;
        }
        if (!StartServing(settings, server, path, deadlineSeconds)) return std::nullopt;
    }
    return std::nullopt;
}

bool IsRunSessionSocket(std::string_view name) {
    return name.starts_with(kSocketPrefix);
}

void EndRunSession(const std::string& socket) {
    int error = 0;
    const UniqueFd fd = base::ConnectedSocket(socket, error);
    if (!fd.Valid()) return;
    std::string reply;
    if (base::SendAll(fd.Get(), std::string(kEndWord) + "\n") && shutdown(fd.Get(), SHUT_WR) == 0) {
        ReadToEnd(fd.Get(), reply, Clock::now() + kStartTime);
    }
}

}  // namespace qw::netware
