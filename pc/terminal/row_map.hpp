// Which of the PC's 25 rows a terminal one row shorter shows. Most screens leave the top or
// the bottom row as nothing but blanks of one background: that row is left out. Where a frame
// uses both, the row the cursor is on stays in view. The choice is kept while the row it
// leaves out still shows nothing, so the shown rows do not jump as the screen changes.
#pragma once

#include "pc/machine/display.hpp"

namespace qw::pc {

class RowMap {
  public:
    // Chooses the rows for this frame on a terminal of `height` rows.
    void Follow(const Frame& frame, int height);
    // The frame as the terminal shows it: the rows after the left-out one move up, and the
    // last row, past the terminal's end, is a constant blank.
    Frame Shown(const Frame& frame) const;
    // The PC's row for a row of the terminal (both 1-based).
    int MachineRow(int terminalRow) const;
    int LeftOut() const { return leftOut_; }  // 0: every row is shown

  private:
    int leftOut_ = 0;
};

// True when every cell of the row is a blank (space, NUL or 255) of one background.
bool ShowsOnlyBackground(const Frame& frame, int row);

}  // namespace qw::pc
