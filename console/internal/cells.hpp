// Internal to the console services: the per-run state and the cell-level access to video
// memory that the screen and window routines share.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine/machine.hpp"

namespace qw::console {

// State the console keeps for the run of one machine; a new machine starts it afresh.
struct RunState {
    int adapterCode = 0;  // 0 until detected
    bool mousePresent = false;
};
RunState& Run();

// The machine, with detection done first as every output routine requires.
pc::Machine& DetectedMachine();

bool IsKeep(int attribute);  // only the low byte counts: 255 and -1 keep
int PageOf(int page);        // -1 becomes the active page; -1 returned for no such page
int Columns();
int Rows();

// A rectangle of cells, clipped to the screen; empty when nothing of it is on the screen.
struct Rect {
    int top, left, bottom, right;
    bool Empty() const { return top > bottom || left > right; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};
Rect ClipToScreen(int top, int left, int bottom, int right);

// Stores one cell's character, and its attribute unless the attribute keeps.
void WriteCellAt(int offset, std::uint8_t ch, int attribute);
void PutCell(int page, int row, int column, std::uint8_t ch, int attribute);  // on screen only
// Writes text cell after cell from offset (reading order, wrapping at the row's end).
void WriteRun(int offset, const std::string& text, int attribute);
int CursorOffset(int cursorPage, int writePage);  // the cursor of cursorPage, on writePage

// Hides the mouse pointer for the lifetime of the guard.
class PointerHidden {
  public:
    PointerHidden();
    ~PointerHidden();
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;
};

}  // namespace qw::console
