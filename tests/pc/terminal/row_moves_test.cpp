// Finding rows that moved between two frames: the band and the shift of a scrolled list,
// nothing where nothing moved, and the frame as a move leaves it.
#include "pc/terminal/internal/row_moves.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/named_cases.hpp"

namespace qw::pc {
namespace {

void Text(Frame& frame, int row, int column, const std::string& text, std::uint8_t attr) {
    for (char c : text)
        frame.cells[static_cast<std::size_t>((row - 1) * kColumns + column++ - 1)] = {
            static_cast<std::uint8_t>(c), attr};
}

// Entries `top` onwards on rows 5..20 (1-based), a title above and a status line below.
Frame Entries(int top, int selected = 0) {
    Frame frame;
    Text(frame, 1, 1, "Recipients", 0x4F);
    for (int i = 0; i < 16; ++i) {
        const int entry = top + i;
        std::string name = "entry" + std::to_string(entry * 37 % 101) + std::string(entry % 7, 'q');
        Text(frame, 5 + i, 3, name, entry == selected ? 0x70 : 0x17);
    }
    Text(frame, 25, 1, "Esc leaves", 0x30);
    return frame;
}

struct ProposalCase {
    const char* name;
    Frame was;
    Frame now;
    bool found;
    int shift;  // of the best proposal, which spans the entries but not the title or status
};

void PrintTo(const ProposalCase& c, std::ostream* out) {
    *out << c.name;
}

class Proposals : public ::testing::TestWithParam<ProposalCase> {};

TEST_P(Proposals, BestMoveIsTheListsScroll) {
    const auto& c = GetParam();
    const auto moves = ProposeRowMoves(c.was, c.now, kRows, 3);
    ASSERT_EQ(!moves.empty(), c.found);
    if (!c.found) return;
    const RowMove& best = moves.front();
    EXPECT_EQ(best.shift, c.shift);
    // The entries are rows 4..19 (0-based); the title is row 0, the status line row 24.
    EXPECT_LE(best.top, 4);
    EXPECT_GE(best.bottom, 19);
    EXPECT_GT(best.top, 0);
    EXPECT_LT(best.bottom, 24);
}

Frame Edited(Frame frame) {
    Text(frame, 12, 3, "changed", 0x17);
    return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Proposals,
    ::testing::Values(ProposalCase{"NothingChanged", Entries(1), Entries(1), false, 0},
                      ProposalCase{"OneRowChanged", Entries(1), Edited(Entries(1)), false, 0},
                      ProposalCase{"HighlightMoved", Entries(1, 2), Entries(1, 3), false, 0},
                      ProposalCase{"DownARow", Entries(1), Entries(2), true, 1},
                      ProposalCase{"UpARow", Entries(2), Entries(1), true, -1},
                      ProposalCase{"DownThreeRows", Entries(1), Entries(4), true, 3},
                      ProposalCase{"UpThreeRowsHighlightAlong", Entries(4, 6), Entries(1, 3), true,
                                   -3}),
    qw::test::CaseName{});

TEST(Moved, RowsShiftWithinTheBandAndTheScrolledInRowsAreVacant) {
    const Frame was = Entries(1);
    const FrameCell vacant{'!', 0x01};
    for (const RowMove& move : {RowMove{4, 19, 2}, RowMove{4, 19, -2}}) {
        SCOPED_TRACE(move.shift);
        const Frame moved = Moved(was, move, vacant);
        const auto vacated = VacatedRows(move);
        ASSERT_EQ(vacated.size(), 2u);
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const bool inBand = row >= move.top && row <= move.bottom;
                const bool isVacated =
                    std::find(vacated.begin(), vacated.end(), row) != vacated.end();
                const FrameCell expected = isVacated ? vacant
                                           : inBand  ? was.At(row + move.shift + 1, column + 1)
                                                     : was.At(row + 1, column + 1);
                ASSERT_EQ(moved.At(row + 1, column + 1), expected)
                    << "row " << row << " column " << column;
            }
        // Scrolled in at the edge the contents moved away from.
        EXPECT_EQ(vacated.front(), move.shift > 0 ? move.bottom : move.top);
    }
}

}  // namespace
}  // namespace qw::pc
