#include "netware/remote/run_serve.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "netware/remote/remote_frame.hpp"
#include "netware/remote/remote_send.hpp"
#include "netware/remote/run_session_wire.hpp"
#include "platform/process/process.hpp"

namespace qw::netware {
namespace {

using Clock = std::chrono::steady_clock;

// Longer than the longest a run keeps a shared connection after its last use.
constexpr auto kIdleTime = std::chrono::minutes(11);
// Past the sending side's own deadline for an answer, which ends the session first.
constexpr auto kServeTime = std::chrono::minutes(3);
constexpr std::size_t kOutputCap = 1 << 20;
constexpr int kProtocolBroken = 2;
constexpr const char* kOwnFile = "/proc/self/exe";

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

// The request delivered by a SEND --serve of its own: what it said, and its exit status.
std::string Delivered(const std::string& frame) {
    pc::ChildProcess::Options options;
    options.program = kOwnFile;
    options.inputPipe = true;
    pc::ChildProcess::StartFailure failure;
    const auto send =
        pc::ChildProcess::Start({"SEND", kServeWord}, pc::OwnEnvironment(), options, failure);
    if (!send) {
        return EncodeServed(EXIT_FAILURE, std::string(kSendFrameVersion) +
                                              "\nSEND: cannot deliver here: " +
                                              std::strerror(failure.errnoValue) + "\n");
    }
    const pc::ChildProcess::Exchanged said =
        send->Exchange(frame, {Clock::now() + kServeTime, kOutputCap, 0});
    return EncodeServed(said.status < 0 ? EXIT_FAILURE : said.status, said.output);
}

}  // namespace

int ServeRunRequests() {
    // A session that has gone must not end this one mid-answer; its input ends instead.
    signal(SIGPIPE, SIG_IGN);
    // Without its own file to start for each request (no /proc), it serves nothing: the
    // sending side then runs a session per request, as it would for an older SEND.
    if (access(kOwnFile, X_OK) != 0) return kProtocolBroken;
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
        if (!WriteAll(STDOUT_FILENO, Delivered(*request.bytes))) return EXIT_FAILURE;
    }
}

}  // namespace qw::netware
