// A random user for the whole program on the headless machine: keys from the whole PC key
// table and mouse actions on random cells, chosen by a seeded generator one wait at a time,
// so that a seed always replays the same walk.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pc/headless/headless_host.hpp"

namespace qw::test {

// Every keystroke the hosts can deliver: the named keys, Ctrl and Alt letters, and every
// character code page 437 has a key for.
const std::vector<pc::Keystroke>& AllKeystrokes();

class RandomWalk {
  public:
    RandomWalk(pc::HeadlessHost& host, std::uint32_t seed, int steps);

    // Puts the first step in the script; each step schedules the next. After `steps` random
    // ones the walk only presses the keys that lead out (Esc, F10, Enter), up to a limit.
    void Begin();

    int StepsTaken() const { return taken_; }
    bool LeavingGaveOut() const { return leavingSteps_ > kLeavingLimit; }
    // The first fault seen in video memory, or "" when none.
    const std::string& Fault() const { return fault_; }

  private:
    static constexpr int kLeavingLimit = 2000;

    void Step();
    void RandomEvent();
    void LeavingEvent();
    void CheckVideoMemory();
    int Cell(int limit);

    pc::HeadlessHost& host_;
    std::mt19937 random_;
    int steps_;
    int taken_ = 0;
    int leavingSteps_ = 0;
    std::string fault_;
};

}  // namespace qw::test
