// The rows an 80 x 24 terminal shows of the PC's 25: which row goes, that the choice holds
// while it can, and that the shown frame and the mouse's rows follow it.
#include "pc/terminal/row_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_cases.hpp"

namespace qw::pc {
namespace {

void Write(Frame& frame, int row, const std::string& text, std::uint8_t attr = 0x1F) {
    for (std::size_t i = 0; i < text.size(); ++i)
        frame.cells[static_cast<std::size_t>((row - 1) * kColumns) + i] = {
            static_cast<std::uint8_t>(text[i]), attr};
}

// A blue screen with text on the given rows, the cursor (if any) on cursorRow.
Frame ScreenWith(const std::vector<int>& usedRows, int cursorRow = 0) {
    Frame frame;
    for (auto& cell : frame.cells) cell = {' ', 0x17};
    for (int row : usedRows) Write(frame, row, "row " + std::to_string(row));
    frame.cursorVisible = cursorRow != 0;
    frame.cursorRow = cursorRow == 0 ? 1 : cursorRow;
    frame.cursorColumn = 5;
    return frame;
}

struct ChoiceCase {
    const char* name;
    std::vector<int> usedRows;
    int cursorRow;
    int leftOut;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class FirstChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FirstChoice, LeavesOutTheRowThatShowsNothing) {
    const ChoiceCase& c = GetParam();
    RowMap map;
    map.Follow(ScreenWith(c.usedRows, c.cursorRow), kRows - 1);
    EXPECT_EQ(map.LeftOut(), c.leftOut);
}

INSTANTIATE_TEST_SUITE_P(Frames, FirstChoice,
                         ::testing::Values(ChoiceCase{"BothEdgesFree", {2, 24}, 0, 25},
                                           ChoiceCase{"BottomUsed", {2, 25}, 0, 1},
                                           ChoiceCase{"TopUsed", {1, 24}, 0, 25},
                                           // Both edges hold text: the cursor's row stays.
                                           ChoiceCase{"BothUsed", {1, 25}, 0, 1},
                                           ChoiceCase{"BothUsedCursorOnTop", {1, 25}, 1, 25},
                                           ChoiceCase{"BothUsedCursorAtTheBottom", {1, 25}, 25, 1},
                                           // A blank row with the cursor on it is not empty.
                                           ChoiceCase{"CursorOnTheFreeBottomRow", {2}, 25, 1}),
                         qw::test::CaseName{});

TEST(RowMap, ATerminalOfTwentyFiveRowsShowsThemAll) {
    RowMap map;
    map.Follow(ScreenWith({2}), kRows - 1);
    map.Follow(ScreenWith({2}), kRows);
    EXPECT_EQ(map.LeftOut(), 0);
    EXPECT_EQ(map.MachineRow(25), 25);
}

TEST(RowMap, TheChoiceHoldsWhileItsRowStaysEmpty) {
    RowMap map;
    map.Follow(ScreenWith({25}), kRows - 1);
    ASSERT_EQ(map.LeftOut(), 1);
    map.Follow(ScreenWith({}), kRows - 1);  // the bottom row is free again: no jump
    EXPECT_EQ(map.LeftOut(), 1);
    map.Follow(ScreenWith({1}), kRows - 1);  // the top row now shows something
    EXPECT_EQ(map.LeftOut(), 25);
}

TEST(RowMap, ABlankRowOfTwoBackgroundsIsNotEmpty) {
    Frame frame = ScreenWith({2});
    Write(frame, 25, "   ", 0x47);  // three red blanks on the blue row
    EXPECT_FALSE(ShowsOnlyBackground(frame, 25));
    Write(frame, 25, std::string(1, '\xFF') + std::string(1, '\0'), 0x17);
    Write(frame, 25, "   ", 0x1E);  // blanks of another foreground show the same
    EXPECT_TRUE(ShowsOnlyBackground(frame, 25));
}

TEST(RowMap, TheShownFrameAndTheMouseFollowTheChoice) {
    RowMap map;
    const Frame frame = ScreenWith({1, 10, 25}, 10);
    map.Follow(frame, kRows - 1);
    ASSERT_EQ(map.LeftOut(), 1);
    const Frame shown = map.Shown(frame);
    for (int row = 1; row < kRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            ASSERT_EQ(shown.At(row, column), frame.At(row + 1, column)) << row << "," << column;
    for (int column = 1; column <= kColumns; ++column)
        EXPECT_EQ(shown.At(kRows, column), FrameCell{});
    EXPECT_EQ(shown.cursorRow, 9);
    EXPECT_EQ(shown.cursorColumn, 5);
    EXPECT_EQ(map.MachineRow(1), 2);
    EXPECT_EQ(map.MachineRow(24), 25);

    RowMap bottom;
    bottom.Follow(ScreenWith({1, 10}, 10), kRows - 1);
    ASSERT_EQ(bottom.LeftOut(), 25);
    EXPECT_EQ(bottom.Shown(frame).cursorRow, 10);
    EXPECT_EQ(bottom.MachineRow(1), 1);
    EXPECT_EQ(bottom.MachineRow(24), 24);
}

}  // namespace
}  // namespace qw::pc
