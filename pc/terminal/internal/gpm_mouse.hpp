// The mouse on a Linux virtual console, where only the gpm daemon knows it. Its events become
// the same mouse events the terminal decoder gives for xterm reports. gpm's own pointer is
// never drawn (no GPM_DRAWPOINTER): the host draws the driver's software pointer, and the
// two together would cancel out where both invert the cell, as the pick list's pointer does.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "pc/terminal/key_decoder.hpp"

struct Gpm_Event;

namespace qw::pc {

// A Linux virtual console: a TERM of the "linux" family on /dev/ttyN or /dev/vc/N.
bool IsLinuxConsole(std::string_view term, std::string_view ttyName);
// The same test for this process's TERM and standard input.
bool OnLinuxConsole();

struct GpmTranslation {
    std::vector<MouseEvent> events;
    int heldButtons = 0;  // bit 0 left, bit 1 right, bit 2 middle, as the driver counts them
};

// What one gpm event means, given the buttons held before it. Positions are clamped to the
// 80 x 25 screen; gpm's click counting is left out, since the program times clicks itself.
GpmTranslation TranslateGpmEvent(const Gpm_Event& event, int heldButtons);

// The process's one connection to gpm (the library keeps it in globals).
class GpmMouse {
  public:
    // Connected when this is a Linux virtual console and gpm runs; else null, silently.
    static std::unique_ptr<GpmMouse> OpenOnConsole();
    // Connects without asking what the terminal is; null when gpm cannot be reached.
    static std::unique_ptr<GpmMouse> Connect();
    ~GpmMouse();
    GpmMouse(const GpmMouse&) = delete;
    GpmMouse& operator=(const GpmMouse&) = delete;

    // For poll; -1 while disconnected.
    int Fd() const;
    // Everything gpm has sent so far; a connection gpm closed is dropped.
    std::vector<InputEvent> Read();
    // While the program is off the screen the console's own selection gets the mouse back.
    void Leave();
    void Enter();

  private:
    GpmMouse() = default;
    bool connected_ = false;
    int heldButtons_ = 0;
};

}  // namespace qw::pc
