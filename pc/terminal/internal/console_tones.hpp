// Tunes on a terminal: real tones through the Linux console's speaker where the kernel
// allows them, else one bell. Either way a tune takes its full length.
#pragma once

#include <functional>
#include <vector>

#include "pc/machine/machine.hpp"

namespace qw::pc {

class ConsoleTones {
  public:
    // fd: the terminal; bell: what sounds when the console cannot play tones.
    ConsoleTones(int fd, std::function<void()> bell);
    void Play(const std::vector<ToneStep>& steps);

  private:
    void Sound(double frequency);
    int fd_;
    std::function<void()> bell_;
    bool realTones_ = false;
};

}  // namespace qw::pc
