/*
 * Holds terminals that were busy and retries them with poll until one shared deadline. A terminal
 * leaves the list once settled_ has been called for it, with its write's outcome or as busy when
 * time runs out or poll fails.
 */
#include "netware/local/late_terminals.hpp"

#include <poll.h>

#include <cerrno>
#include <string_view>

#include "base/process/process.hpp"

namespace qw::netware {

void LateTerminals::Add(std::size_t place, UniqueFd terminal, std::string rest) {
    // A full list is finished first, so Add can wait for about bound_ and call settled_ for
    // earlier places.
    if (waiting_.size() >= mostWaiting_) Finish();
    waiting_.push_back({place, std::move(terminal), std::move(rest)});
}

bool LateTerminals::TakeMore(Waiting& one) {
    std::string_view rest = one.rest;
    const Delivery delivery = WriteNow(one.terminal.Get(), rest);
    if (delivery.outcome == DeliveryOutcome::kBusy) {
        // With 100 bytes held and 40 still unwritten, the first 60 go.
        one.rest.erase(0, one.rest.size() - rest.size());
        return false;
    }
    settled_(one.place, delivery);
    return true;
}

void LateTerminals::Finish() {
    using Clock = base::DeadlineClock;
    const Clock::time_point deadline = Clock::now() + bound_;
    std::vector<pollfd> watched;
    while (!waiting_.empty()) {
        // Rounded up, so 0.4 ms left polls for 1 ms instead of ending the wait early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        watched.clear();
        for (const Waiting& one : waiting_) watched.push_back({one.terminal.Get(), POLLOUT, 0});
        const int ready = poll(watched.data(), watched.size(), static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            // A hang-up or error is ready too: the write then says what it is.
            if (watched[i].revents != 0 && TakeMore(waiting_[i])) continue;
            // Closes gaps in order: with the second of three done, the third moves to index 1.
            if (kept != i) waiting_[kept] = std::move(waiting_[i]);
            ++kept;
        }
        waiting_.resize(kept);
    }
    for (const Waiting& one : waiting_) settled_(one.place, {DeliveryOutcome::kBusy, 0});
    waiting_.clear();
}

}  // namespace qw::netware
