/*
 * Follow picks the row to drop and keeps it in leftOut_; Shown and MachineRow only read that
 * choice, so Follow must see a frame before they map it.
 */
#include "pc/terminal/row_map.hpp"

namespace qw::pc {

namespace {

bool IsBlankCharacter(std::uint8_t ch) {
    return ch == ' ' || ch == 0x00 || ch == 0xFF;
}

bool CursorOn(const Frame& frame, int row) {
    return frame.cursorVisible && frame.cursorRow == row;
}

}  // namespace

bool ShowsOnlyBackground(const Frame& frame, int row) {
    // The mask drops the foreground and the top bit: blanks with 0x07 and 0x8F still match.
    const int background = frame.At(row, 1).attr & 0x70;
    for (int column = 1; column <= kColumns; ++column) {
        const FrameCell& cell = frame.At(row, column);
        if (!IsBlankCharacter(cell.ch) || (cell.attr & 0x70) != background) return false;
    }
    return true;
}

void RowMap::Follow(const Frame& frame, int height) {
    if (height >= kRows) {
        leftOut_ = 0;
        return;
    }
    auto empty = [&](int row) { return ShowsOnlyBackground(frame, row) && !CursorOn(frame, row); };
    if (leftOut_ != 0 && empty(leftOut_)) return;
    for (int row : {kRows, 1})
        if (empty(row)) {
            leftOut_ = row;
            return;
        }
    // Both edges show something: the one without the cursor goes, the last choice first.
    if (leftOut_ != 0 && !CursorOn(frame, leftOut_)) return;
    // Reached with no earlier choice, or with the cursor on the row left out, so the view switches
    // edges.
    leftOut_ = CursorOn(frame, 1) ? kRows : 1;
}

Frame RowMap::Shown(const Frame& frame) const {
    if (leftOut_ == 0) return frame;
    Frame shown = frame;
    // Stops at kRows - 1 so that row + 1 stays in the frame; leaving out the last row copies
    // nothing.
    for (int row = leftOut_; row < kRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            shown.cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] =
                frame.At(row + 1, column);
    for (int column = 1; column <= kColumns; ++column)
        shown.cells[static_cast<std::size_t>((kRows - 1) * kColumns + column - 1)] = FrameCell{};
    if (frame.cursorRow > leftOut_) --shown.cursorRow;
    return shown;
}

int RowMap::MachineRow(int terminalRow) const {
    // Inverse of the shift in Shown: with row 1 left out, terminal row 1 is machine row 2.
    if (leftOut_ != 0 && terminalRow >= leftOut_) return terminalRow + 1;
    return terminalRow;
}

}  // namespace qw::pc
