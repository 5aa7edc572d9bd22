// Rows that moved up or down between two frames, as a scroll of one band of the screen: the
// terminal can move them itself (a scroll region, inserted or deleted lines) for fewer bytes
// than rewriting them. Only proposals: the writer weighs each against a plain rewrite.
#pragma once

#include <vector>

#include "pc/machine/display.hpp"

namespace qw::pc {

// Rows top..bottom (0-based, inclusive) scrolled by `shift`: positive moves their contents
// up (row r then shows what row r + shift showed), negative down. The rows scrolled in at
// the band's edge are blank on some terminals and of unknown rendition on others. A move
// may keep to columns left..right (0-based, inclusive) where the terminal has side margins;
// the cells beside them stay.
struct RowMove {
    int top = 0;
    int bottom = 0;
    int shift = 0;
    int left = 0;
    int right = kColumns - 1;
    bool WholeRows() const { return left == 0 && right == kColumns - 1; }
    friend bool operator==(const RowMove&, const RowMove&) = default;
};

// The row (0-based) whose contents `row` shows once the move is made; -1 for a row scrolled
// in.
int SourceRow(const RowMove& move, int row);

// The frame `was` as the move leaves it, with `vacant` the cells scrolled in.
Frame Moved(const Frame& was, const RowMove& move, FrameCell vacant);

// The rows `move` scrolls in at the band's edge (0-based).
std::vector<int> VacatedRows(const RowMove& move);

// The most promising moves between the frames over their first `rows` rows, best first: of
// the shifts under which a changed row shows a row of `was` exactly, the `most` that seem
// to save the most, each over the band of rows it seems to save on and over all rows that
// changed. With `sideMargins`, the same again kept to the columns that changed.
std::vector<RowMove> ProposeRowMoves(const Frame& was, const Frame& now, int rows, int most,
                                     bool sideMargins = false);

}  // namespace qw::pc
