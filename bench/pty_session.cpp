/*
 * Starts a program on a pseudo-terminal of its own, plays the terminal's part and times what the
 * program writes back. Output comes in through ReadUntil, which stamps its arrival, gathers it in
 * recent_ and may answer a terminal query on the way. Settle repeats that until the output falls
 * quiet; Press and PressForFrame send a key and then rely on Settle, while the marker searches
 * look through recent_. No thread reads in the background, so output waits in the terminal's
 * buffer between calls.
 */
#include "bench/pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>

extern char** environ;

namespace qw::bench {
namespace {

double MillisBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Rounds up, so 0.3 ms left becomes 1 and callers do not spin through the last fraction with a
// timeout of 0. A deadline already past gives 0, since poll takes a negative timeout as forever.
// Waits are cut at a minute; callers loop for the rest.
int PollTimeout(Clock::time_point deadline) {
    auto left = std::chrono::ceil<Millis>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Runs in the child after forkpty: never returns.
[[noreturn]] void ExecWith(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> vars;
    for (const auto& v : env) vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    // execvp looks the program up on the PATH of environ, so the new environment goes there.
    environ = vars.data();
    // Comes back only on failure. _exit then skips the exit handlers and stream buffers copied
    // from the parent, which would otherwise print its pending output twice.
    execvp(args[0], args.data());
    _exit(127);
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       Geometry geometry) {
    if (argv.empty()) throw std::invalid_argument("no program to start");
    winsize size{};
    size.ws_row = static_cast<unsigned short>(geometry.rows);
    size.ws_col = static_cast<unsigned short>(geometry.columns);
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "forkpty");
    if (pid_ == 0) ExecWith(argv, env);
    // Keeps programs started later from inheriting this master; a copy held there would keep the
    // terminal open after the destructor closes it.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtySession::~PtySession() {
    Stop();
    if (master_ >= 0) close(master_);
}

// Does at most one read. A return of 0 can mean a timeout, an interrupted wait or a closed
// terminal, so callers check the clock themselves; *lastByte is written only when bytes came.
std::size_t PtySession::ReadUntil(Clock::time_point deadline, Clock::time_point* lastByte) {
    pollfd pfd{master_, POLLIN, 0};
    int ready = poll(&pfd, 1, PollTimeout(deadline));
    if (ready <= 0) return 0;
    std::array<char, 65536> chunk{};
    ssize_t n = read(master_, chunk.data(), chunk.size());
    if (n <= 0) {
        // EIO: every slave descriptor is closed, the program has gone. Wait out the deadline
        // without spinning so callers see silence.
        if (n < 0 && errno == EINTR) return 0;
        poll(nullptr, 0, PollTimeout(deadline));
        return 0;
    }
    lastByte_ = Clock::now();
    if (lastByte != nullptr) *lastByte = lastByte_;
    recent_.append(chunk.data(), static_cast<std::size_t>(n));
    if (answersAsXterm_) {
        asked_.append(chunk.data(), static_cast<std::size_t>(n));
        AnswerQuestions();
    }
    return static_cast<std::size_t>(n);
}

void PtySession::AnswerQuestions() {
    constexpr std::string_view kQuestion = "\x1b[?69$p";
    for (std::size_t at, from = 0; (at = asked_.find(kQuestion, from)) != std::string::npos;
         from = at + kQuestion.size())
        Write("\x1b[?69;2$y");
    // Keep what could be the start of a question cut across reads.
    const std::size_t keep = std::min(asked_.size(), kQuestion.size() - 1);
    // The question is 7 bytes long, so at most 6 stay: a start such as ESC [ ? 6 is completed by
    // the next read, yet an answered question never survives whole to be answered twice.
    asked_.erase(0, asked_.size() - keep);
}

double PtySession::LastByteMs() const {
    return lastByte_ == Clock::time_point{} ? -1 : MillisBetween(started_, lastByte_);
}

// Times count from `since`. With quiet 50 and bytes at 12 and 30 ms, firstMs is 12, lastMs 30, and
// the call returns at about 80.
Response PtySession::Settle(Clock::time_point since, Millis quiet, Millis limit) {
    Response response;
    const auto giveUp = since + limit;
    Clock::time_point last = since;
    for (;;) {
        // Before the first byte the program gets the whole limit to answer; after it, the
        // response is over once nothing has come for `quiet`.
        auto deadline = response.bytes == 0 ? giveUp : std::min(last + quiet, giveUp);
        Clock::time_point byteTime;
        std::size_t n = ReadUntil(deadline, &byteTime);
        if (n > 0) {
            if (response.bytes == 0) response.firstMs = MillisBetween(since, byteTime);
            response.bytes += n;
            response.lastMs = MillisBetween(since, byteTime);
            last = byteTime;
            continue;
        }
        auto now = Clock::now();
        // Checked before the limit, so a response whose silence is complete just as time runs out
        // is not marked unsettled.
        if (response.bytes > 0 && now >= last + quiet) break;
        if (now >= giveUp) {
            response.settled = response.bytes == 0;
            break;
        }
    }
    return response;
}

void PtySession::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::system_error(errno, std::generic_category(), "write to pty");
        done += static_cast<std::size_t>(n);
    }
}

// The clock starts before the write, so sending the key is part of the time. Output still unread
// from before the press would be counted as well.
Response PtySession::Press(const std::string& keyBytes, Millis quiet, Millis limit) {
    recent_.clear();
    auto sent = Clock::now();
    Write(keyBytes);
    return Settle(sent, quiet, limit);
}

// Text already in recent_ counts, so a marker that arrived during an earlier call is found at
// once. Clearing recent_ on success keeps the same text from satisfying the next call.
bool PtySession::AwaitText(const std::string& marker, Millis quiet, Millis limit) {
    const auto giveUp = Clock::now() + limit;
    while (recent_.find(marker) == std::string::npos) {
        if (Clock::now() >= giveUp) return false;
        ReadUntil(giveUp, nullptr);
    }
    recent_.clear();
    // The marker's frame is over once nothing has come for `quiet`: a program already silent
    // is not waited on for the whole limit.
    const auto settleBy = Clock::now() + limit;
    Clock::time_point last = Clock::now();
    while (Clock::now() < last + quiet && Clock::now() < settleBy)
        ReadUntil(std::min(last + quiet, settleBy), &last);
    return true;
}

// Takes the output frame by frame, emptying recent_ before each, and returns the first frame that
// holds the whole marker. Its times count from the start of the wait for that frame, not from the
// key press.
Response PtySession::PressForFrame(const std::string& keyBytes, const std::string& marker,
                                   Millis quiet, Millis limit) {
    const auto giveUp = Clock::now() + limit;
    recent_.clear();
    Write(keyBytes);
    while (Clock::now() < giveUp) {
        recent_.clear();
        auto left = std::chrono::duration_cast<Millis>(giveUp - Clock::now());
        Response frame = Settle(Clock::now(), quiet, left);
        if (recent_.find(marker) != std::string::npos) return frame;
        if (frame.bytes == 0) break;
    }
    Response none;
    none.settled = false;
    return none;
}

std::size_t PtySession::Drain(Millis duration) {
    const auto end = Clock::now() + duration;
    std::size_t total = 0;
    while (Clock::now() < end) total += ReadUntil(end, nullptr);
    return total;
}

// The result is remembered because a process can be reaped only once; after that its pid may
// belong to another.
bool PtySession::Exited() {
    if (reaped_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
}

// Asks with SIGTERM first and keeps reading for up to a second, so a program writing its last
// output is not stuck on a full terminal buffer. SIGKILL cannot be caught, which lets the final
// wait block.
void PtySession::Stop() {
    if (pid_ <= 0 || Exited()) return;
    kill(pid_, SIGTERM);
    const auto giveUp = Clock::now() + Millis(1000);
    while (!Exited() && Clock::now() < giveUp) ReadUntil(Clock::now() + Millis(20), nullptr);
    if (Exited()) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
}

}  // namespace qw::bench
