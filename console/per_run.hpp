// State a module keeps for the run of one machine: a new machine starts it afresh, so nothing
// one run left behind (a box's saved cells, the entry last highlighted) reaches the next.
#pragma once

#include <cstdint>

namespace qw {

// Unique per machine in the process: a new machine is a new run.
std::uint64_t RunSerial();

// The one State of this run, value-initialised at the first use on each machine. State is a
// type of the caller's own, so no two modules share one.
template <typename State>
State& PerRun() {
    static std::uint64_t serial = 0;
    static State state{};
    const std::uint64_t current = RunSerial();
    if (serial != current) {
        serial = current;
        state = State{};
    }
    return state;
}

}  // namespace qw
