// Terminals that did not take their copy at once (output stopped, a full buffer): they wait
// here while the others are written, then are finished together within one bound, so no
// terminal holds up another.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/unique_fd/unique_fd.hpp"
#include "netware/local/terminal_delivery.hpp"

namespace qw::netware {

class LateTerminals {
  public:
    // Each waiting terminal is a descriptor: a full set is finished (within the bound) before
    // another joins.
    static constexpr std::size_t kMostWaiting = 256;
    // How a waiting terminal ended: kDelivered, kBusy when the bound passed first, or the
    // failure. place is the caller's own.
    using Settled = std::function<void(std::size_t place, const Delivery& delivery)>;

    LateTerminals(Settled settled, std::chrono::milliseconds bound,
                  std::size_t mostWaiting = kMostWaiting)
        : settled_(std::move(settled)), bound_(bound), mostWaiting_(mostWaiting) {}

    // Keeps terminal with the bytes it has not taken yet.
    void Add(std::size_t place, UniqueFd terminal, std::string rest);
    // Writes to each as it takes more, until none is left or the bound from now has passed.
    void Finish();

  private:
    struct Waiting {
        std::size_t place = 0;
        UniqueFd terminal;
        std::string rest;
    };
    // Writes more to the one the terminal said is ready; true once it is settled.
    bool TakeMore(Waiting& one);

    Settled settled_;
    std::chrono::milliseconds bound_;
    std::size_t mostWaiting_;
    std::vector<Waiting> waiting_;
};

}  // namespace qw::netware
