#include "pc/terminal/internal/terminal_signals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

namespace qw::pc::terminal_signals {

namespace {

constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGSYS};
constexpr std::array kNoteSignals = {SIGTSTP, SIGCONT, SIGWINCH};

// Everything a handler touches is prepared before the handlers are installed.
volatile std::sig_atomic_t gStop = 0;
// A stop has been asked for: kept past Take, so no pause delays the way out either.
volatile std::sig_atomic_t gStopSeen = 0;
volatile std::sig_atomic_t gSuspend = 0;
volatile std::sig_atomic_t gResumed = 0;
volatile std::sig_atomic_t gResized = 0;
int gPipe[2] = {-1, -1};
int gTtyFd = -1;
struct termios gSaved {};
char gReset[256];
std::size_t gResetLength = 0;
alignas(16) char gAltStack[64 * 1024];

struct Previous {
    int signal;
    struct sigaction action;
};
std::array<Previous, kStopSignals.size() + kCrashSignals.size() + kNoteSignals.size()> gPrevious;
bool gInstalled = false;

void Wake() {
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] auto n = write(gPipe[1], &byte, 1);  // a full pipe already wakes
    errno = saved;
}

void RestoreTerminal() {
    // From the background too, without stopping on SIGTTOU (see TerminalScreen::Leave).
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    tcsetattr(gTtyFd, TCSANOW, &gSaved);
    [[maybe_unused]] auto n = write(gTtyFd, gReset, gResetLength);
}

void OnCrash(int signal) {
    RestoreTerminal();
    // SA_RESETHAND has put the default action back: this ends the process as the crash would.
    raise(signal);
}

void OnStop(int signal) {
    if (gStop != 0) {
        // Asked twice before the program could act: it is stuck, so end at once.
        RestoreTerminal();
        std::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    gStop = signal;
    gStopSeen = 1;
    Wake();
}

void OnNote(int signal) {
    if (signal == SIGTSTP) gSuspend = 1;
    if (signal == SIGCONT) gResumed = 1;
    if (signal == SIGWINCH) gResized = 1;
    Wake();
}

void Handle(std::size_t& slot, int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    gPrevious[slot].signal = signal;
    sigaction(signal, &action, &gPrevious[slot].action);
    ++slot;
}

bool MakePipe() {
    if (gPipe[0] >= 0) return true;
    if (pipe(gPipe) != 0) return false;
    for (int fd : gPipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

}  // namespace

bool Install(int ttyFd, const termios& saved, const std::string& reset) {
    if (gInstalled || !MakePipe()) return gInstalled;
    gTtyFd = ttyFd;
    gSaved = saved;
    gResetLength = std::min(reset.size(), sizeof gReset);
    std::memcpy(gReset, reset.data(), gResetLength);
    gStop = 0;
    gStopSeen = 0;
    gSuspend = 0;
    gResumed = 0;
    gResized = 0;

    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    sigaltstack(&stack, nullptr);  // a stack overflow still reaches the crash handler

    std::size_t slot = 0;
    for (int s : kStopSignals) Handle(slot, s, OnStop, SA_RESTART);
    for (int s : kCrashSignals) Handle(slot, s, OnCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    for (int s : kNoteSignals) Handle(slot, s, OnNote, SA_RESTART);
    gInstalled = true;
    return true;
}

void Uninstall() {
    if (!gInstalled) return;
    for (auto& previous : gPrevious) sigaction(previous.signal, &previous.action, nullptr);
    gInstalled = false;
}

int WakeFd() {
    return gPipe[0];
}

bool Pending() {
    return gStop != 0 || gSuspend != 0 || gResumed != 0 || gResized != 0;
}

Arrived Take() {
    // Held back while the flags are read and cleared, so none is lost in between.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    char buffer[64];
    while (read(gPipe[0], buffer, sizeof buffer) > 0) {
    }
    Arrived arrived;
    arrived.stop = gStop;
    arrived.suspend = gSuspend != 0;
    arrived.resumed = gResumed != 0;
    arrived.resized = gResized != 0;
    gStop = 0;
    gSuspend = 0;
    gResumed = 0;
    gResized = 0;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return arrived;
}

void PauseUnlessStopping(long milliseconds) {
    // The stop signals are held back while the flag is looked at and let in only inside
    // ppoll, so one that comes just before the wait still ends it.
    sigset_t stops;
    sigset_t previous;
    sigemptyset(&stops);
    for (int s : kStopSignals) sigaddset(&stops, s);
    sigprocmask(SIG_BLOCK, &stops, &previous);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (gStopSeen == 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        const timespec wait{static_cast<time_t>(left / 1'000'000'000),
                            static_cast<long>(left % 1'000'000'000)};
        if (ppoll(nullptr, 0, &wait, &previous) == 0 || errno != EINTR) break;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void StopSelf() {
    struct sigaction ours {};
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGTSTP, &standard, &ours);
    raise(SIGTSTP);  // returns once continued
    sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace qw::pc::terminal_signals
