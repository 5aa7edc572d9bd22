// The scrolling list window with keyboard and mouse.
#pragma once

#include <string>
#include <vector>

#include "console/colour_scheme.hpp"

namespace qw {

// What a call does, as mode asks; a call that polled leaves Poll in mode, one that ended the
// menu (Enter or Esc, not modal) Ended.
namespace menumode {
constexpr int Modal = 0;   // open, run until Enter or Esc, close
constexpr int Open = 1;    // open and poll once
constexpr int Redraw = 2;  // redraw the texts in the open window and poll once
constexpr int Poll = 3;    // poll once
constexpr int Ended = 4;   // as Open
constexpr int Close = 5;   // close the window, giving back what it covered
}  // namespace menumode

// items and the other arrays are used from index 1 (index 0 unused); mode is a menumode.
void VERTMENU(std::vector<std::string>& items, int& current, int width, int& lastRow,
              std::string& key, int& mode, const ColourScheme& scheme);

// In the open menu, the cursor on item `item`'s text at `offset` while that item stays current
// (elsewhere it stands at the start of the highlighted bar).
void FocusInMenuItem(int item, int offset);

}  // namespace qw
