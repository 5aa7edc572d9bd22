#include "pc/terminal/internal/console_tones.hpp"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

namespace qw::pc {

namespace {

constexpr double kTimerHz = 1193180.0;  // the PC timer that drives the speaker

timespec Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec Later(timespec t, double seconds) {
    if (!(seconds > 0)) return t;
    auto whole = static_cast<time_t>(seconds);
    t.tv_sec += whole;
    t.tv_nsec += static_cast<long>((seconds - static_cast<double>(whole)) * 1e9);
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

void SleepUntil(const timespec& until) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// The timer's divisor for a frequency: 16 bits, rounded to the nearest without the maths
// library, which the program does not load.
long TimerDivisor(double frequency) {
    const double ticks = std::min(kTimerHz / frequency, 65535.0);
    auto divisor = static_cast<long>(ticks);
    if (ticks - static_cast<double>(divisor) >= 0.5) ++divisor;
    return divisor;
}

}  // namespace

ConsoleTones::ConsoleTones(int fd, std::function<void()> bell) : fd_(fd), bell_(std::move(bell)) {
    // Switching the speaker off succeeds only on a console the kernel lets us sound.
    realTones_ = ioctl(fd_, KIOCSOUND, 0) == 0;
}

void ConsoleTones::Sound(double frequency) {
    ioctl(fd_, KIOCSOUND, frequency > 0 ? TimerDivisor(frequency) : 0L);
}

void ConsoleTones::Play(const std::vector<ToneStep>& steps) {
    if (!realTones_ && !steps.empty()) bell_();
    // Deadlines run from the start, so the tune's length holds however the steps sleep.
    timespec at = Now();
    for (const auto& step : steps) {
        if (realTones_) Sound(step.frequency);
        at = Later(at, step.onSeconds);
        SleepUntil(at);
        if (realTones_) Sound(0);
        at = Later(at, step.offSeconds);
        SleepUntil(at);
    }
}

}  // namespace qw::pc
