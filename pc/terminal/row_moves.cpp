#include "pc/terminal/internal/row_moves.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qw::pc {

namespace {

const FrameCell* RowOf(const Frame& frame, int row) {
    return &frame.cells[static_cast<std::size_t>(row * kColumns)];
}

// The columns a search weighs (0-based, inclusive): all, or those a move with side margins
// keeps to.
struct Span {
    int left = 0;
    int right = kColumns - 1;
};

// Roughly what a cursor motion and a rendition change cost, in bytes.
constexpr int kRunCost = 6;

// Roughly the bytes that turn row a into row b: the cells that differ, and a motion to each
// run of them.
int RewriteCost(const FrameCell* a, const FrameCell* b, Span span) {
    const auto width = static_cast<std::size_t>(span.right - span.left + 1);
    if (std::memcmp(a + span.left, b + span.left, sizeof(FrameCell) * width) == 0) return 0;
    int cost = 0;
    for (int column = span.left; column <= span.right; ++column) {
        if (a[column] == b[column]) continue;
        if (column == span.left || a[column - 1] == b[column - 1]) cost += kRunCost;
        ++cost;
    }
    return cost;
}

// Roughly the bytes that draw a row on nothing known: its characters, each run of blanks
// as an erase.
int FreshCost(const FrameCell* row, Span span) {
    int cost = 0;
    for (int column = span.left; column <= span.right; ++column) {
        const bool blank = row[column].ch == ' ';
        const bool sameRun = column > span.left && row[column - 1].attr == row[column].attr &&
                             (row[column - 1].ch == ' ') == blank;
        if (!sameRun) cost += kRunCost;
        if (!blank) ++cost;
    }
    return cost;
}

// A move costs a few motions of its own: below this estimated saving it never pays.
constexpr int kLeastGain = 12;

struct Scored {
    RowMove move;
    int gain;
};

// For one shift: the band of rows where showing the shifted row saves the most over leaving
// the row in place (the largest sum of a run of rows), less what the rows scrolled in cost.
Scored BestBand(const Frame& was, const Frame& now, int rows, int shift,
                const std::vector<int>& inPlace, Span span) {
    const int first = std::max(0, -shift);
    const int last = std::min(rows - 1, rows - 1 - shift);
    Scored best{{}, 0};
    int sum = 0;
    int start = first;
    for (int row = first; row <= last; ++row) {
        if (sum <= 0) {
            sum = 0;
            start = row;
        }
        sum += inPlace[static_cast<std::size_t>(row)] -
               RewriteCost(RowOf(now, row), RowOf(was, row + shift), span);
        if (sum > best.gain) {
            best.gain = sum;
            best.move = shift > 0 ? RowMove{start, row + shift, shift, span.left, span.right}
                                  : RowMove{start + shift, row, shift, span.left, span.right};
        }
    }
    if (best.gain <= 0) return best;
    for (int row : VacatedRows(best.move))
        best.gain -= FreshCost(RowOf(now, row), span) - inPlace[static_cast<std::size_t>(row)];
    return best;
}

}  // namespace

std::vector<int> VacatedRows(const RowMove& move) {
    std::vector<int> rows;
    const int count = std::min(std::abs(move.shift), move.bottom - move.top + 1);
    for (int k = 0; k < count; ++k) rows.push_back(move.shift > 0 ? move.bottom - k : move.top + k);
    return rows;
}

int SourceRow(const RowMove& move, int row) {
    if (row < move.top || row > move.bottom) return row;
    const int from = row + move.shift;
    return from >= move.top && from <= move.bottom ? from : -1;
}

Frame Moved(const Frame& was, const RowMove& move, FrameCell vacant) {
    Frame moved = was;
    const auto width = static_cast<std::size_t>(move.right - move.left + 1);
    for (int r = move.top; r <= move.bottom; ++r) {
        FrameCell* row = &moved.cells[static_cast<std::size_t>(r * kColumns + move.left)];
        const int from = SourceRow(move, r);
        if (from < 0)
            std::fill(row, row + width, vacant);
        else
            std::memcpy(row, RowOf(was, from) + move.left, sizeof(FrameCell) * width);
    }
    return moved;
}

namespace {

std::uint64_t RowHash(const FrameCell* row, Span span) {
    std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a over the row's bytes
    for (int column = span.left; column <= span.right; ++column) {
        hash = (hash ^ row[column].ch) * 1099511628211ULL;
        hash = (hash ^ row[column].attr) * 1099511628211ULL;
    }
    return hash;
}

// The shifts under which some changed row shows a row of the last frame exactly: only those
// are weighed, so that a frame with nothing moved costs next to nothing to look at.
std::vector<int> CandidateShifts(const Frame& was, const Frame& now, int first, int last,
                                 const std::vector<int>& inPlace, Span span) {
    std::vector<std::uint64_t> old(static_cast<std::size_t>(last - first + 1));
    for (int row = first; row <= last; ++row)
        old[static_cast<std::size_t>(row - first)] = RowHash(RowOf(was, row), span);
    std::vector<int> shifts;
    for (int row = first; row <= last; ++row) {
        if (inPlace[static_cast<std::size_t>(row)] == 0) continue;
        const std::uint64_t hash = RowHash(RowOf(now, row), span);
        for (int from = first; from <= last; ++from) {
            const int shift = from - row;
            if (shift != 0 && old[static_cast<std::size_t>(from - first)] == hash &&
                std::find(shifts.begin(), shifts.end(), shift) == shifts.end())
                shifts.push_back(shift);
        }
    }
    return shifts;
}

// The proposals over one span of columns, as described at ProposeRowMoves.
std::vector<RowMove> ProposeOver(const Frame& was, const Frame& now, int rows, int most,
                                 Span span) {
    std::vector<int> inPlace(static_cast<std::size_t>(rows));
    int changed = 0;
    for (int row = 0; row < rows; ++row) {
        inPlace[static_cast<std::size_t>(row)] =
            RewriteCost(RowOf(now, row), RowOf(was, row), span);
        changed += inPlace[static_cast<std::size_t>(row)] > 0 ? 1 : 0;
    }
    std::vector<Scored> found;
    if (changed < 2) return {};  // one changed row cannot have moved anywhere it keeps
    int firstChanged = 0;
    while (inPlace[static_cast<std::size_t>(firstChanged)] == 0) ++firstChanged;
    int lastChanged = rows - 1;
    while (inPlace[static_cast<std::size_t>(lastChanged)] == 0) --lastChanged;
    for (int shift : CandidateShifts(was, now, firstChanged, lastChanged, inPlace, span)) {
        Scored band = BestBand(was, now, rows, shift, inPlace, span);
        if (band.gain >= kLeastGain) found.push_back(band);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Scored& a, const Scored& b) { return a.gain > b.gain; });
    // The estimate misjudges what beside the moved rows must be written again: each shift is
    // also offered over every changed row, so that the writer can weigh both.
    std::vector<RowMove> moves;
    auto offer = [&](RowMove move) {
        const bool fits =
            move.top >= 0 && move.bottom < rows && std::abs(move.shift) <= move.bottom - move.top;
        if (fits && std::find(moves.begin(), moves.end(), move) == moves.end())
            moves.push_back(move);
    };
    for (std::size_t k = 0; k < found.size() && static_cast<int>(k) < most; ++k) {
        const RowMove& move = found[k].move;
        offer(move);
        offer({firstChanged, lastChanged, move.shift, span.left, span.right});
    }
    return moves;
}

// The columns where some row differs, as a span; empty (left > right) where none does. Also
// the run of those columns, with gaps of a cell or two closed, where most cells differ: a
// list's names beside a scroll mark that moves.
struct ChangedSpans {
    Span all{kColumns, -1};
    Span busiest{kColumns, -1};
};

ChangedSpans ChangedColumns(const Frame& was, const Frame& now, int rows) {
    int changed[kColumns] = {};
    for (int row = 0; row < rows; ++row) {
        const FrameCell* a = RowOf(was, row);
        const FrameCell* b = RowOf(now, row);
        for (int column = 0; column < kColumns; ++column)
            if (!(a[column] == b[column])) ++changed[column];
    }
    constexpr int kGapClosed = 2;
    ChangedSpans spans;
    int bestCells = 0;
    for (int column = 0; column < kColumns;) {
        if (changed[column] == 0) {
            ++column;
            continue;
        }
        Span run{column, column};
        int cells = 0;
        for (int gap = 0; column < kColumns && gap <= kGapClosed; ++column) {
            gap = changed[column] == 0 ? gap + 1 : 0;
            if (gap == 0) run.right = column;
            cells += changed[column];
        }
        spans.all.left = std::min(spans.all.left, run.left);
        spans.all.right = std::max(spans.all.right, run.right);
        if (cells > bestCells) {
            bestCells = cells;
            spans.busiest = run;
        }
    }
    return spans;
}

}  // namespace

std::vector<RowMove> ProposeRowMoves(const Frame& was, const Frame& now, int rows, int most,
                                     bool sideMargins) {
    rows = std::clamp(rows, 0, kRows);
    std::vector<RowMove> moves = ProposeOver(was, now, rows, most, Span{});
    if (!sideMargins) return moves;
    const ChangedSpans changed = ChangedColumns(was, now, rows);
    auto offer = [&](Span span) {
        if (span.left > span.right || (span.left == 0 && span.right == kColumns - 1)) return;
        for (const RowMove& move : ProposeOver(was, now, rows, most, span))
            if (std::find(moves.begin(), moves.end(), move) == moves.end()) moves.push_back(move);
    };
    offer(changed.all);
    if (changed.busiest.left != changed.all.left || changed.busiest.right != changed.all.right)
        offer(changed.busiest);
    return moves;
}

}  // namespace qw::pc
