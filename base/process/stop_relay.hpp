// A child run in a process group of its own is out of reach of an interrupt from the
// terminal or a stop request sent to this program: while a relay stands, they are passed on
// to its group, and then stop this program as they would have. They wait, blocked, from the
// relay's making until it is given the group, so that none comes while the child starts.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <iterator>

namespace qw::base {

inline constexpr int kRelayedStopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

class StopRelay {
  public:
    StopRelay();
    ~StopRelay();
    StopRelay(const StopRelay&) = delete;
    StopRelay& operator=(const StopRelay&) = delete;

    // Relays to that group from now on; 0 once the group is reaped, as its number may then
    // be given to another.
    void RelayTo(pid_t group);

  private:
    void Unblock();
    sigset_t savedMask_{};
    bool blocked_ = true;
    struct sigaction saved_[std::size(kRelayedStopSignals)]{};
};

}  // namespace qw::base
