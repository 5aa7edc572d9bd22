// Waiting for a state another process brings about: polled, with a deadline.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace qw::test {

// How long a test waits for what should come before it calls it missing: generous, so that
// a busy machine makes a test slower, never red.
constexpr double kPatienceSeconds = 60;

// Polls until the condition holds, for at most `seconds`; whether it held. The condition is
// asked once more at the deadline, so a state that came during the last pause counts.
inline bool Eventually(const std::function<bool()>& condition, double seconds = kPatienceSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

}  // namespace qw::test
