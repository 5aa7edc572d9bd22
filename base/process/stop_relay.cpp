/*
 * Holds stop signals back while a child starts, then passes each on to the child's group before
 * this process takes its default action. The handler and every StopRelay share one group number,
 * so two live relays would overwrite each other's.
 */
#include "base/process/stop_relay.hpp"

namespace qw::base {
namespace {

volatile sig_atomic_t relayedGroup = 0;

void RelayAndStop(int signalNumber) {
    // A negative pid addresses the whole group; at 0 nothing is sent.
    if (relayedGroup > 0) kill(-relayedGroup, signalNumber);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);  // delivered, with its default action, when this returns
}

}  // namespace

StopRelay::StopRelay() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int number : kRelayedStopSignals) sigaddset(&stops, number);
    sigprocmask(SIG_BLOCK, &stops, &savedMask_);
    struct sigaction relay {};
    relay.sa_handler = RelayAndStop;
    relay.sa_mask = stops;
    for (std::size_t i = 0; i < std::size(kRelayedStopSignals); ++i) {
        sigaction(kRelayedStopSignals[i], nullptr, &saved_[i]);
        // A signal this program was started to ignore stays ignored.
        if (saved_[i].sa_handler == SIG_DFL) sigaction(kRelayedStopSignals[i], &relay, nullptr);
    }
}

StopRelay::~StopRelay() {
    // Unblocking first lets a pending signal meet the relay's handler while the group is still
    // known.
    Unblock();
    for (std::size_t i = 0; i < std::size(kRelayedStopSignals); ++i)
        sigaction(kRelayedStopSignals[i], &saved_[i], nullptr);
    relayedGroup = 0;
}

void StopRelay::RelayTo(pid_t group) {
    relayedGroup = group;
    Unblock();
}

void StopRelay::Unblock() {
    if (blocked_) sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
    blocked_ = false;
}

}  // namespace qw::base
