#include "netware/remote/run_serve.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "base/process/forked_child.hpp"
#include "base/process/process.hpp"
#include "base/unique_fd/unique_fd.hpp"
#include "netware/remote/remote_frame.hpp"
#include "netware/remote/run_session_wire.hpp"

namespace qw::netware {
namespace {

using Clock = base::DeadlineClock;

// Longer than the longest a run keeps a shared connection after its last use.
constexpr auto kIdleTime = std::chrono::minutes(11);
// Past the sending side's own deadline for an answer, which ends the session first.
constexpr auto kServeTime = std::chrono::minutes(3);
constexpr std::size_t kOutputCap = 1 << 20;
constexpr int kProtocolBroken = 2;

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// More of standard input; false at its end or when nothing came in time.
bool ReadMore(std::string& into, Clock::time_point deadline) {
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting{STDIN_FILENO, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) == 0) return false;
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(count));
        return true;
    }
}

// What a process of the request's own said on its standard output and error, until it
// closed them or the deadline passed.
std::string OutputOf(int fd, Clock::time_point deadline) {
    std::string output;
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting{fd, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) == 0) return output;
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return output;
        if (output.size() < kOutputCap) output.append(buffer, static_cast<std::size_t>(count));
    }
}

// Its exit status as a shell gives it; ended (and reaped) at the deadline.
int StatusOf(pid_t pid, Clock::time_point deadline) {
    const int status = base::AwaitChildUntil(pid, deadline);
    if (status < 0) return EXIT_FAILURE;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The request served by a process of its own, forked before anything of it is decoded, so
// that nothing of one request reaches the next: its answer, framed.
std::string ServedAlone(std::string_view frame, const Deliverer& deliver) {
    std::optional<base::PipeEnds> output = base::Pipe();
    if (!output) return EncodeServed(EXIT_FAILURE, "");
    const pid_t pid = base::RunInChild([&] {
        output->read.Reset();
        dup2(output->write.Get(), STDOUT_FILENO);
        output->write.Reset();
        const int status = ServeOneRequest(frame, deliver);
        std::cout.flush();
        return status;
    });
    if (pid < 0) return EncodeServed(EXIT_FAILURE, "");
    output->write.Reset();
    const auto deadline = Clock::now() + kServeTime;
    std::string said = OutputOf(output->read.Get(), deadline);
    return EncodeServed(StatusOf(pid, deadline), said);
}

}  // namespace

int ServeRunRequests(const Deliverer& deliver) {
    // A session that has gone must not end this one mid-answer; its input ends instead.
    signal(SIGPIPE, SIG_IGN);
    if (!WriteAll(STDOUT_FILENO, std::string(kServeRunVersion) + "\n")) return EXIT_FAILURE;
    std::string input;
    for (;;) {
        const auto deadline = Clock::now() + kIdleTime;
        Counted request = TakeCounted(input, kFrameCap);
        while (!request.bytes && !request.bad) {
            if (!ReadMore(input, deadline)) return input.empty() ? EXIT_SUCCESS : kProtocolBroken;
            request = TakeCounted(input, kFrameCap);
        }
        if (request.bad) return kProtocolBroken;
        input.erase(0, request.consumed);
        if (!WriteAll(STDOUT_FILENO, ServedAlone(*request.bytes, deliver))) return EXIT_FAILURE;
    }
}

}  // namespace qw::netware
