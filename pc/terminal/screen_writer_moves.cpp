// The screen writer's moving of rows: where rows of the last frame come again higher or
// lower, the terminal moves them (a scroll region, or deleted and inserted lines) and only
// what then still differs is written.
#include <algorithm>
#include <cstdlib>

#include "pc/terminal/internal/screen_writer.hpp"

namespace qw::pc {

namespace {

// More proposals than this are seldom better than the best few, and each costs an update.
constexpr int kMovesTried = 3;

// n steps as the shorter of the single step repeated and the parametrised form; empty where
// the terminal has neither.
std::string Steps(const std::string& step, const std::string& parametrised, int n) {
    std::string repeated;
    if (!step.empty())
        for (int k = 0; k < n; ++k) repeated += step;
    std::string once = n > 1 ? WithParameters(parametrised, n) : "";
    if (repeated.empty() || (!once.empty() && once.size() < repeated.size())) return once;
    return repeated;
}

// The frame's changed runs once the terminal shows `was` moved: the cells scrolled in hold
// nothing known, so they are written whole. They start at the cursor's row where the move
// left the cursor known, the rows above it last, which saves a motion there and back.
std::vector<Damage> DamageAfterMove(const Frame& was, const RowMove& move, const Frame& now,
                                    const std::optional<Position>& cursor) {
    std::vector<Damage> damage;
    const int first = cursor ? std::clamp(cursor->row, 0, kRows - 1) : 0;
    FrameCell shown[kColumns];
    const auto* begin = was.cells.data();
    for (int k = 0; k < kRows; ++k) {
        const int row = (first + k) % kRows;
        const int from = SourceRow(move, row);
        const FrameCell* wanted = &now.cells[static_cast<std::size_t>(row * kColumns)];
        if (from < 0 && move.WholeRows()) {
            damage.push_back({row + 1, 1, kColumns});
            continue;
        }
        if (from < 0) {
            // The band's cells are unknown, the cells beside it as they were.
            std::vector<Damage> beside;
            std::copy_n(begin + row * kColumns, kColumns, shown);
            AppendChangedRuns(beside, row + 1, shown, wanted);
            for (const Damage& run : beside)
                if (run.last < move.left + 1 || run.first > move.right + 1) damage.push_back(run);
            damage.push_back({row + 1, move.left + 1, move.right + 1});
            continue;
        }
        std::copy_n(begin + row * kColumns, kColumns, shown);
        std::copy_n(begin + from * kColumns + move.left, move.right - move.left + 1,
                    shown + move.left);
        AppendChangedRuns(damage, row + 1, shown, wanted);
    }
    return damage;
}

}  // namespace

// A scroll region around the rows, scrolled at its edge, then the whole screen again. The
// region's setting homes the cursor on many terminals and leaves it on others: afterwards
// its place is not known.
std::string ScreenWriter::ScrollRegion(const RowMove& move) {
    const int n = std::abs(move.shift);
    const std::string scroll = move.shift > 0 ? Steps(strings_.ind, strings_.indn, n)
                                              : Steps(strings_.ri, strings_.rin, n);
    if (strings_.csr.empty() || scroll.empty()) return "";
    std::string out = WithParameters(strings_.csr, move.top, move.bottom);
    out += motion_.Move(std::nullopt, {move.shift > 0 ? move.bottom : move.top, move.left});
    out += scroll;
    out += WithParameters(strings_.csr, 0, height_ - 1);
    model_.cursor.reset();
    return out;
}

// Lines deleted at one edge of the rows and as many inserted at the other, so that the rows
// below them end where they were.
std::string ScreenWriter::InsertDelete(const RowMove& move) {
    const int n = std::abs(move.shift);
    const std::string remove = Steps(strings_.dl1, strings_.dl, n);
    const std::string insert = Steps(strings_.il1, strings_.il, n);
    if (remove.empty() || insert.empty()) return "";
    const int edge = move.bottom - n + 1;  // the first of the last n rows
    const Position removeAt{move.shift > 0 ? move.top : edge, move.left};
    const Position insertAt{move.shift > 0 ? edge : move.top, move.left};
    std::string out = motion_.Move(model_.cursor, removeAt);
    out += remove;
    out += motion_.Move(removeAt, insertAt);
    out += insert;
    // Both leave the cursor at the start of its row.
    model_.cursor = insertAt;
    return out;
}

// Whole rows, or with side margins around the band's columns, set before the move and
// cleared after it. Setting them homes the cursor on some terminals, and the moves leave it at
// the margin on some and at the row's start on others: afterwards its place is not known.
std::string ScreenWriter::MoveRows(const RowMove& move) {
    const bool whole = move.WholeRows();
    if (!whole && !SideMargins()) return "";
    std::string out;
    // The rows scrolled in are written again, but not past the frame's width: there they
    // must be blank in the terminal's own background, whatever the current one is.
    if (width_ > kColumns && !ShowsBlank(-1)) SetRendition(out, Rendition{});
    if (!whole) model_.cursor.reset();
    const Model before = model_;
    std::string region = ScrollRegion(move);
    const Model afterRegion = model_;
    model_ = before;
    std::string lines = InsertDelete(move);
    if (lines.empty() && region.empty()) return "";
    std::string chosen = std::move(lines);
    if (chosen.empty() || (!region.empty() && region.size() < chosen.size())) {
        chosen = std::move(region);
        model_ = afterRegion;
    }
    if (whole) return out + chosen;
    model_.cursor.reset();
    return out + WithParameters(strings_.smglr, move.left, move.right) + chosen + strings_.mgc;
}

std::string ScreenWriter::UpdateMoving(const Frame& frame, const std::vector<Damage>& damage) {
    const Model before = model_;
    std::string best = Draw(frame, damage);
    if (shown_ && !damage.empty()) {
        Model bestModel = model_;
        const int rows = std::min(kRows, height_);
        // Weighed also before the terminal is asked whether it has them, to know whether to
        // ask; not once it has said no, or said nothing.
        const bool margins = DescribesSideMargins() && sideMargins_.value_or(true);
        const auto moves = ProposeRowMoves(*shown_, frame, rows, kMovesTried, margins);
        if (!sideMargins_ && std::any_of(moves.begin(), moves.end(),
                                         [](const RowMove& move) { return !move.WholeRows(); }))
            marginsWanted_ = true;
        for (const RowMove& move : moves) {
            model_ = before;
            std::string moved = MoveRows(move);
            if (moved.empty()) continue;
            moved += Draw(frame, DamageAfterMove(*shown_, move, frame, model_.cursor));
            if (moved.size() < best.size()) {
                best = std::move(moved);
                bestModel = model_;
            }
        }
        model_ = bestModel;
    }
    shown_ = frame;
    return best;
}

}  // namespace qw::pc
