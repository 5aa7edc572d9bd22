// What one poll of a list window does with a key string and with the mouse.
#pragma once

#include "lists/menu_window.hpp"

namespace qw::lists {

// Mouse bookkeeping between polls.
struct MouseTracking {
    bool inside = false;  // the last press was inside the window
    bool clickPending = false;
    bool onTrack = false;
    bool draggingThumb = false;
    bool putBack = false;  // a press outside has been put back once
    int previousRow = 0;
    int previousColumn = 0;
    double autoRepeatTime = 0;
    bool haveClick = false;  // a single click is remembered
    double clickTime = 0;
    int clickItem = 0;
};

// Key strings that stand for the keys a list window acts on.
std::string ScanKey(int scanCode);
inline const std::string kEnterKey(1, '\r');
inline const std::string kEscKey(1, '\x1b');

// Reads the mouse once and turns what it finds into a key string (call.key) or a move of
// the current item; mouse is what the window's earlier polls saw of the pointer.
void PollMouse(MenuWindow& window, MouseTracking& mouse, MenuCall& call);

// Acts on call.key: first-letter search (the key comes back upper-cased), Up, Down, PgUp,
// PgDn, Home and End. Everything else is left to the caller.
void HandleKey(MenuWindow& window, MenuCall& call);

}  // namespace qw::lists
