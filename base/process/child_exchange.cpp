// Waiting for a child with a deadline, and a whole exchange with it: input fed, output and
// error taken up to their caps, all within one deadline.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/process/process.hpp"

namespace qw::base {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 1 << 30));
}

// Through the descriptor of the program's end.
bool ReadableBy(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, MillisecondsUntil(deadline));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

// Where the system gives no descriptor for a program's end, a thread waits for it instead
// (without reaping it), so the deadline holds there too.
bool EndedWithin(pid_t pid, Clock::time_point deadline) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread waiter([&] {
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 &&
               errno == EINTR) {
        }
        const std::lock_guard lock(mutex);
        done = true;
        ended.notify_one();
    });
    bool inTime;
    {
        std::unique_lock lock(mutex);
        inTime = ended.wait_until(lock, deadline, [&] { return done; });
    }
    if (!inTime) kill(pid, SIGKILL);  // which also lets the waiter return
    waiter.join();
    return inTime;
}

// Moves what is readable on fd into text, up to cap; closes fd at the end of the output.
void Drain(UniqueFd& fd, std::string& text, std::size_t cap) {
    char buffer[4096];
    const ssize_t count = read(fd.Get(), buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (count <= 0) {
        fd.Reset();
        return;
    }
    const auto size = static_cast<std::size_t>(count);
    if (text.size() < cap) text.append(buffer, std::min(size, cap - text.size()));
}

// Writes what the pipe takes now; closes it once all is written or the reader has gone.
void Feed(UniqueFd& fd, std::string_view& input) {
    const ssize_t written = write(fd.Get(), input.data(), input.size());
    if (written < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (written <= 0) {
        fd.Reset();  // the program has stopped reading: what it says on its way out tells why
        return;
    }
    input.remove_prefix(static_cast<std::size_t>(written));
    if (input.empty()) fd.Reset();
}

}  // namespace

DeadlineClock::time_point DeadlineAfter(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double SecondsUntil(DeadlineClock::time_point deadline) {
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}

bool ChildProcess::AwaitEnd(Clock::time_point deadline) {
    if (HasEnded()) return true;
    const bool inTime =
        exitFd_.Valid() ? ReadableBy(exitFd_.Get(), deadline) : EndedWithin(pid_, deadline);
    if (!inTime) End();
    return inTime;
}

ChildProcess::Exchanged ChildProcess::Exchange(std::string_view input,
                                               const ExchangeLimits& limits) {
    Exchanged exchanged;
    if (input.empty()) CloseInput();
    while (outputFd_.Valid() || errorFd_.Valid()) {
        pollfd fds[3] = {{inputFd_.Get(), POLLOUT, 0},
                         {outputFd_.Get(), POLLIN, 0},
                         {errorFd_.Get(), POLLIN, 0}};
        const int ready = poll(fds, 3, MillisecondsUntil(limits.deadline));
        if (ready < 0 && errno != EINTR) break;
        if (ready == 0 && Clock::now() >= limits.deadline) break;
        if (ready <= 0) continue;
        if (fds[0].revents != 0) Feed(inputFd_, input);
        if (fds[1].revents != 0) Drain(outputFd_, exchanged.output, limits.outputCap);
        if (fds[2].revents != 0) Drain(errorFd_, exchanged.error, limits.errorCap);
    }
    CloseInput();
    const bool outputsEnded = !outputFd_.Valid() && !errorFd_.Valid();
    exchanged.timedOut = !(outputsEnded && AwaitEnd(limits.deadline));
    if (exchanged.timedOut) End();
    exchanged.status = Reap();
    return exchanged;
}

}  // namespace qw::base
