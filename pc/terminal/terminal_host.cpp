#include "pc/terminal/terminal_host.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <ctime>

#include "pc/machine/adapter_codes.hpp"
#include "pc/machine/keys.hpp"
#include "pc/machine/scan_codes.hpp"
#include "pc/terminal/internal/console_tones.hpp"
#include "pc/terminal/internal/gpm_mouse.hpp"
#include "pc/terminal/internal/terminal_screen.hpp"
#include "pc/terminal/internal/terminal_signals.hpp"
#include "pc/terminal/internal/terminfo_keys.hpp"

namespace qw::pc {

namespace {

double MonotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Milliseconds for poll until a deadline, rounded up so the deadline has passed on waking.
int PollTimeout(std::optional<double> deadline, double now) {
    if (!deadline) return -1;
    double ms = std::ceil((*deadline - now) * 1000.0);
    return static_cast<int>(std::clamp(ms, 0.0, 1e9));
}

std::optional<double> Earliest(std::optional<double> a, std::optional<double> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Open(std::string& error) {
    auto screen = TerminalScreen::Open(error);
    if (!screen) return nullptr;
    KeyDecoder decoder;
    LoadTerminfoKeys(decoder);
    if (!terminal_signals::Install(STDOUT_FILENO, screen->SavedModes(), screen->ResetSequence())) {
        error = "cannot set up signal handling";
        return nullptr;
    }
    std::unique_ptr<TerminalHost> host(new TerminalHost(std::move(screen), std::move(decoder)));
    host->gpm_ = GpmMouse::OpenOnConsole();
    return host;
}

TerminalHost::TerminalHost(std::unique_ptr<TerminalScreen> screen, KeyDecoder decoder)
    : screen_(std::move(screen)),
      decoder_(std::move(decoder)),
      tones_(std::make_unique<ConsoleTones>(STDOUT_FILENO, [this] { screen_->Bell(); })) {}

TerminalHost::~TerminalHost() {
    Close();
}

void TerminalHost::Close() {
    if (closed_) return;
    closed_ = true;
    gpm_.reset();
    screen_->Close();
    terminal_signals::Uninstall();
}

int TerminalHost::AdapterCode() const {
    return screen_->capabilities().colour ? adapter::VgaColour : adapter::Monochrome;
}

bool TerminalHost::MouseAvailable() const {
    // A Linux console has a mouse only through gpm, whatever its description says.
    if (gpm_) return true;
    return screen_->capabilities().mouse && !OnLinuxConsole();
}

void TerminalHost::Show(const Frame& frame) {
    shown_ = frame;
    Render();
}

void TerminalHost::Render() {
    if (closed_) return;
    rows_.Follow(shown_, screen_->Rows());
    const Frame view = rows_.Shown(shown_);
    if (screen_->Render(view, display_.Diff(view))) {
        display_.Commit(view);
        if (observer_) observer_(shown_, screen_->BytesWritten());
    } else
        display_.Invalidate();  // the notice covers the frame: repaint it all later
}

void TerminalHost::Flush(const Frame& frame) {
    Show(frame);
}

void TerminalHost::ActOnSignals(bool pipeReady) {
    // Most waits find nothing: the pipe is read only when it is readable or a handler has
    // noted something.
    if (!pipeReady && !terminal_signals::Pending()) return;
    auto arrived = terminal_signals::Take();
    if (arrived.stop != 0) throw StopRequested{arrived.stop};
    if (arrived.suspend) {
        screen_->Leave();
        if (gpm_) gpm_->Leave();
        terminal_signals::StopSelf();
        // Told to end while stopped (kill %1 sends SIGTERM, then SIGCONT): end without taking
        // the terminal again, which from the background would stop the program once more.
        if (const int stop = terminal_signals::Take().stop) throw StopRequested{stop};
        screen_->Enter();
        if (gpm_) gpm_->Enter();
        arrived.resized = true;  // the size may have changed while stopped
    }
    if (arrived.resized) {
        screen_->Resize();
        display_.Invalidate();
    } else if (arrived.resumed) {
        screen_->RedrawAll();
    }
    if (arrived.suspend || arrived.resized || arrived.resumed) Render();
}

void TerminalHost::Wait(const Frame& frame, double timeoutSeconds, InputSink& input, int wakeFd) {
    shown_ = frame;  // also what a signal's redraw shows
    ActOnSignals();
    Render();
    double now = MonotonicSeconds();
    std::optional<double> end;
    if (timeoutSeconds >= 0) end = now + timeoutSeconds;
    for (;;) {
        // poll skips the entries whose descriptor is negative.
        pollfd fds[4] = {{STDIN_FILENO, POLLIN, 0},
                         {terminal_signals::WakeFd(), POLLIN, 0},
                         {wakeFd, POLLIN, 0},
                         {gpm_ ? gpm_->Fd() : -1, POLLIN, 0}};
        int timeout = PollTimeout(Earliest(end, decoder_.Deadline()), now);
        int ready = poll(fds, 4, timeout);
        if (ready < 0 && errno != EINTR) throw StopRequested{SIGHUP};
        now = MonotonicSeconds();
        if (fds[1].revents != 0) ActOnSignals(true);
        bool delivered = false;
        if (fds[0].revents != 0) delivered = ReadInput(input, now);
        if (fds[3].revents != 0) delivered = Deliver(input, gpm_->Read()) || delivered;
        delivered = Deliver(input, decoder_.Expire(now)) || delivered;
        if (delivered || (wakeFd >= 0 && fds[2].revents != 0)) return;
        if (end && now >= *end) return;
    }
}

bool TerminalHost::ReadInput(InputSink& input, double now) {
    char buffer[512];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
        auto events = decoder_.Feed({buffer, static_cast<std::size_t>(n)}, now);
        for (const ModeReport& report : decoder_.TakeModeReports())
            screen_->ModeAnswered(report.mode, report.state);
        return Deliver(input, std::move(events));
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    throw StopRequested{SIGHUP};  // the terminal has gone
}

namespace {

// Ctrl-L, typed: the terminal's own key for drawing the screen again.
bool AsksForRepaint(const InputEvent& event) {
    const auto* key = std::get_if<Keystroke>(&event);
    return key != nullptr && !key->pasted && *key == keys::Ctrl('L');
}

}  // namespace

// Whatever else wrote to the terminal (a message that landed, a stray program) is covered by
// the whole screen again; the program never sees the key.
void TerminalHost::Repaint() {
    screen_->RedrawAll();
    display_.Invalidate();
    Render();
}

bool TerminalHost::Deliver(InputSink& input, std::vector<InputEvent> events) {
    const auto repaints = std::erase_if(events, AsksForRepaint);
    if (repaints > 0) Repaint();
    if (events.empty()) return false;
    // While only the size notice shows, the user cannot see what a key would do: the keys
    // it names leave, the rest are dropped.
    if (!screen_->LargeEnough()) {
        LeaveOnAsked(events);
        return false;
    }
    for (InputEvent event : events) {
        // A terminal larger than the PC's screen reports cells beyond it: the nearest edge.
        if (auto* mouse = std::get_if<MouseEvent>(&event)) {
            mouse->row = std::clamp(rows_.MachineRow(mouse->row), 1, kRows);
            mouse->column = std::clamp(mouse->column, 1, kColumns);
        }
        input.Take(event);
    }
    return true;
}

void TerminalHost::LeaveOnAsked(const std::vector<InputEvent>& events) {
    for (const InputEvent& event : events)
        if (const auto* key = std::get_if<Keystroke>(&event))
            if (key->scan == scan::F10 || key->scan == scan::Esc) throw StopRequested{0};
}

double TerminalHost::SecondsSinceMidnight() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    tm local{};
    localtime_r(&t.tv_sec, &local);
    double hundredths = std::floor(static_cast<double>(t.tv_nsec) / 1e7) / 100.0;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + hundredths;
}

Date TerminalHost::Today() {
    time_t t = time(nullptr);
    tm local{};
    localtime_r(&t, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void TerminalHost::Beep(const Frame& frame) {
    Show(frame);
    screen_->Bell();
}

void TerminalHost::PlayTune(const Frame& frame, const std::string&,
                            const std::vector<ToneStep>& steps) {
    Show(frame);
    tones_->Play(steps);
}

}  // namespace qw::pc
