#include "netware/remote/run_session_broker.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/process/local_sockets.hpp"
#include "base/process/process.hpp"
#include "netware/remote/internal/ssh_child.hpp"
#include "netware/remote/remote_frame.hpp"
#include "netware/remote/remote_send.hpp"
#include "netware/remote/run_session_wire.hpp"
#include "netware/remote/ssh_failure.hpp"

namespace qw::netware {
namespace {

using Clock = base::DeadlineClock;

constexpr std::size_t kOutputCap = 1 << 20;
constexpr std::size_t kErrorCap = 64 * 1024;
// A SEND hands its whole request at once; one that does not is not waited for.
constexpr auto kRequestTime = std::chrono::seconds(5);
// The request and the line naming the host before it.
constexpr std::size_t kRequestCap = kFrameCap + 1024;
constexpr auto kEndTime = std::chrono::seconds(3);
constexpr auto kLeastIdle = std::chrono::seconds(5);

int Milliseconds(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// A SEND's request, all of it (it closes its side once written); nullopt when it does not
// come in time or is larger than any request.
std::optional<std::string> RequestOf(int client) {
    const auto deadline = Clock::now() + kRequestTime;
    std::string request;
    char buffer[4096];
    for (;;) {
        pollfd waiting{client, POLLIN, 0};
        if (poll(&waiting, 1, Milliseconds(deadline)) <= 0) return std::nullopt;
        const ssize_t count = read(client, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        if (count == 0) return request;
        request.append(buffer, static_cast<std::size_t>(count));
        if (request.size() > kRequestCap) return std::nullopt;
    }
}

// A client of the same user, as the run's directory only lets that user reach the socket.
bool SameUser(int client) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// The ssh session and what it has said.
class Session {
  public:
    Session(const SshSettings& settings, const std::string& server) {
        const std::vector<std::string> argv = SshCommand(settings, server, {"SEND", kServeRunWord});
        ssh_ = StartSsh(argv, startErrno_);
    }

    bool Started() const { return ssh_ != nullptr; }

    // Waits for ssh to say something or end, for the client to go (false), or the deadline.
    bool Await(int client, Clock::time_point deadline) {
        std::vector<pollfd> waiting = {{client, 0, 0}};
        if (!outputEnded_) waiting.push_back({ssh_->OutputFd(), POLLIN, 0});
        if (!errorEnded_) waiting.push_back({ssh_->ErrorFd(), POLLIN, 0});
        if (poll(waiting.data(), waiting.size(), Milliseconds(deadline)) < 0 && errno != EINTR) {
            return false;
        }
        if (waiting[0].revents & (POLLHUP | POLLERR)) return false;
        if (!outputEnded_) outputEnded_ = !ssh_->ReadOutput(out_);
        ReadError();
        return true;
    }

    // Once its output has ended, whether ssh itself has (then its status is taken).
    bool Ended() {
        if (!outputEnded_) return false;
        ReadError();
        if (!ssh_->AwaitEnd(Clock::now() + kEndTime)) return true;
        status_ = ssh_->TryReap().value_or(-1);
        return true;
    }

    bool Give(std::string_view bytes, Clock::time_point deadline) {
        while (!bytes.empty()) {
            pollfd writable{ssh_->InputFd(), POLLOUT, 0};
            if (poll(&writable, 1, Milliseconds(deadline)) <= 0) return false;
            const ssize_t count = write(ssh_->InputFd(), bytes.data(), bytes.size());
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (count <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(count));
        }
        return true;
    }

    std::string& Output() { return out_; }

    // What a SEND's own run of ssh would have given, for its report.
    SshRun AsRun(bool timedOut) const {
        SshRun run;
        run.started = ssh_ != nullptr;
        run.startErrno = startErrno_;
        run.status = status_;
        run.timedOut = timedOut;
        run.out = out_;
        run.err = err_;
        return run;
    }

    // Its input closed, the serving side ends and the session with it.
    void Close() {
        if (!ssh_) return;
        ssh_->CloseInput();
        ssh_->AwaitEnd(Clock::now() + kEndTime);
        ssh_.reset();
    }

  private:
    void ReadError() {
        char buffer[4096];
        while (!errorEnded_) {
            const ssize_t count = read(ssh_->ErrorFd(), buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0 && errno == EAGAIN) return;
            errorEnded_ = count <= 0;
            if (errorEnded_) return;
            if (err_.size() < kErrorCap) err_.append(buffer, static_cast<std::size_t>(count));
        }
    }

    std::unique_ptr<base::ChildProcess> ssh_;
    int startErrno_ = 0;
    int status_ = -1;
    bool outputEnded_ = false;
    bool errorEnded_ = false;
    std::string out_;
    std::string err_;
};

enum class Outcome { Served, Unusable, Failed, ClientGone };

class Broker {
  public:
    Broker(const SshSettings& settings, const std::string& server, int deadlineSeconds)
        : session_(settings, server), server_(server), deadlineSeconds_(deadlineSeconds) {}

    // One request of a SEND: the answer goes back to it; false when the session is done.
    bool Serve(int client, std::string_view frame) {
        const auto deadline = Clock::now() + std::chrono::seconds(deadlineSeconds_);
        const Outcome outcome = Exchange(client, frame, deadline);
        if (outcome == Outcome::Unusable) base::SendAll(client, std::string(kUnusable) + "\n");
        if (outcome == Outcome::Failed) {
            SshRun run = session_.AsRun(Clock::now() >= deadline);
            // A session that was serving and ended without a word of ssh's (its shared
            // connection stopped answering, and the master said why, not this client).
            if (ready_ && run.status == kSshFailed && run.err.empty()) {
                run.err = "Connection closed: the run's serving session ended\n";
            }
            base::SendAll(client, EncodeRunResult(run));
        }
        return outcome == Outcome::Served;
    }

    void End() { session_.Close(); }

  private:
    Outcome Exchange(int client, std::string_view frame, Clock::time_point deadline) {
        if (!session_.Started()) return Outcome::Failed;
        if (!ready_) {
            if (const Outcome waited = AwaitReady(client, deadline); waited != Outcome::Served) {
                return waited;
            }
        }
        if (!session_.Give(std::to_string(frame.size()) + "\n" + std::string(frame), deadline)) {
            return Outcome::Failed;
        }
        for (;;) {
            const Served served = TakeServed(session_.Output(), kOutputCap);
            if (served.status) {
                SshRun run;
                run.started = true;
                run.status = *served.status;
                run.out = served.output;
                session_.Output().erase(0, served.consumed);
                base::SendAll(client, EncodeRunResult(run));
                return Outcome::Served;
            }
            if (served.bad) return Outcome::Failed;
            if (Clock::now() >= deadline || session_.Ended()) return Outcome::Failed;
            if (!session_.Await(client, deadline)) return Outcome::ClientGone;
        }
    }

    // The serving side's first line. A session that ends without it, where ssh itself did
    // not fail, reached a host without a serving side (an older SEND, or none at all): the
    // SEND then runs its own session, and reports what that finds.
    Outcome AwaitReady(int client, Clock::time_point deadline) {
        for (;;) {
            if (const auto past = PastLine(session_.Output(), kServeRunVersion)) {
                session_.Output().erase(0, *past);
                ready_ = true;
                return Outcome::Served;
            }
            if (Clock::now() >= deadline) return Outcome::Failed;
            if (session_.Ended()) {
                const SshRun run = session_.AsRun(false);
                return run.status == kSshFailed ? Outcome::Failed : Outcome::Unusable;
            }
            if (!session_.Await(client, deadline)) return Outcome::ClientGone;
        }
    }

    Session session_;
    std::string server_;
    int deadlineSeconds_;
    bool ready_ = false;
};

// The path names this process's socket while nobody has removed it.
void RemoveSocket(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) unlink(path.c_str());
}

}  // namespace

void ServeRunSession(const SshSettings& settings, const std::string& server,
                     const std::string& socketPath, UniqueFd listener, int deadlineSeconds) {
    std::string host = server;
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string sendWord = "send " + host + "\n";
    const auto idle =
        std::max<Clock::duration>(std::chrono::seconds(settings.persistSeconds), kLeastIdle);
    Broker broker(settings, server, deadlineSeconds);
    UniqueFd ending;  // the run's end, told once the session has gone
    for (;;) {
        // One poll waits a minute at most; the persist time may be ten.
        const auto idleEnd = Clock::now() + idle;
        pollfd waiting{listener.Get(), POLLIN, 0};
        int ready = 0;
        while ((ready = poll(&waiting, 1, Milliseconds(idleEnd))) == 0 && Clock::now() < idleEnd) {
        }
        if (ready <= 0) break;
        UniqueFd client = base::AcceptedSocket(listener.Get());
        if (!client.Valid() || !SameUser(client.Get())) continue;
        const std::optional<std::string> request = RequestOf(client.Get());
        if (!request) continue;
        if (*request == std::string(kEndWord) + "\n") {
            ending = std::move(client);
            break;
        }
        if (!request->starts_with(sendWord)) {
            base::SendAll(client.Get(), std::string(kUnusable) + "\n");
            continue;
        }
        if (!broker.Serve(client.Get(), std::string_view(*request).substr(sendWord.size()))) break;
    }
    RemoveSocket(socketPath);
    listener.Reset();
    broker.End();
}

}  // namespace qw::netware
