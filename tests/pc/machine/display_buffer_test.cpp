/*
 * Checks how the machine's video, mouse and adapter state is composed into a Frame, and how a
 * DisplayBuffer reports the differences between frames. Compose is called on the machine directly
 * and builds a fresh frame from its present state, so a test changes the state and composes again.
 * Diff compares a frame with the last one committed; before a first Commit, or after Invalidate,
 * it reports whole rows. Rows and columns in frames and damage count from 1.
 */
#include <gtest/gtest.h>

#include "pc/headless/headless_host.hpp"
#include "pc/machine/display.hpp"

namespace qw::pc {
namespace {

class DisplayBufferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InstallHeadless();
        machine = &TheMachine();
    }

    // A cell is two bytes, the character first and its attribute right after it.
    void Put(int page, int row, int column, std::uint8_t ch, std::uint8_t attr) {
        const int offset = machine->video.CellOffset(page, row, column);
        machine->video.Store(offset, ch);
        machine->video.Store(offset + 1, attr);
    }
    // Reset has to come first because it hides the pointer and moves it to the centre, which would
    // undo the other two calls.
    void ShowPointerAt(int row, int column) {
        machine->mouse.Reset(kRows, kColumns);
        machine->mouse.Show();
        machine->mouse.HostMoveToCell(row, column);
    }

    Machine* machine = nullptr;
};

TEST_F(DisplayBufferTest, ComposesTheActivePage) {
    Put(0, 1, 1, 'A', 0x07);
    Put(1, 1, 1, 'B', 0x1E);
    machine->video.activePage = 1;
    const Frame frame = DisplayBuffer::Compose(*machine);
    EXPECT_EQ(frame.At(1, 1).ch, 'B');
    EXPECT_EQ(frame.At(1, 1).attr, 0x1E);
}

TEST_F(DisplayBufferTest, ThePointerChangesOnlyTheCellUnderItThroughItsMasks) {
    Put(0, 10, 20, 'X', 0x1E);
    Put(0, 10, 21, 'Y', 0x1E);
    ShowPointerAt(10, 20);
    machine->mouse.keepMask = 0x77FF;  // both colours inverted
    machine->mouse.flipMask = 0x7700;
    const Frame frame = DisplayBuffer::Compose(*machine);
    EXPECT_EQ(frame.At(10, 20).ch, 'X');
    // The masks work on the cell as a word with the attribute in the high byte: 0x1E & 0x77 is
    // 0x16, and 0x16 ^ 0x77 is 0x61. The low bytes 0xFF and 0x00 leave the character as it was.
    EXPECT_EQ(frame.At(10, 20).attr, 0x61);
    EXPECT_EQ(frame.At(10, 21).attr, 0x1E);
    EXPECT_EQ(machine->video.AttrAt(0, 10, 20), 0x1E) << "the pointer never enters video memory";
}

TEST_F(DisplayBufferTest, AHiddenPointerOrAMissingMouseShowsNothing) {
    Put(0, 10, 20, 'X', 0x1E);
    ShowPointerAt(10, 20);
    machine->mouse.Hide();
    EXPECT_EQ(DisplayBuffer::Compose(*machine).At(10, 20).attr, 0x1E);
    // Showing the pointer again makes the missing mouse the sole reason for the next result.
    machine->mouse.Show();
    machine->mouse.installed = false;
    EXPECT_EQ(DisplayBuffer::Compose(*machine).At(10, 20).attr, 0x1E);
}

TEST_F(DisplayBufferTest, WhereTheHostDrawsItsOwnPointerNoneIsAdded) {
    Put(0, 10, 20, 'X', 0x1E);
    ShowPointerAt(10, 20);
    machine->mouse.hostDrawsPointer = true;
    EXPECT_EQ(DisplayBuffer::Compose(*machine).At(10, 20).attr, 0x1E);
    EXPECT_TRUE(machine->mouse.PointerVisible()) << "the driver's state is as the program set it";
}

TEST_F(DisplayBufferTest, CursorPositionVisibilityAndShape) {
    struct Case {
        int start, end;
        bool block;
    };
    // The video state counts the cursor from 0, the frame from 1, so {4, 9} comes out as row 5,
    // column 10.
    machine->video.cursor[0] = {4, 9};
    for (const Case c : {Case{0, 7, true}, Case{6, 7, false}, Case{0, 13, true}, Case{0, 1, false},
                         Case{12, 13, false}}) {
        machine->video.cursorStart = c.start;
        machine->video.cursorEnd = c.end;
        const Frame frame = DisplayBuffer::Compose(*machine);
        EXPECT_EQ(frame.cursorBlock, c.block) << c.start << "-" << c.end;
        EXPECT_EQ(frame.cursorRow, 5);
        EXPECT_EQ(frame.cursorColumn, 10);
        EXPECT_TRUE(frame.cursorVisible);
    }
    machine->video.cursorVisible = false;
    EXPECT_FALSE(DisplayBuffer::Compose(*machine).cursorVisible);
}

TEST_F(DisplayBufferTest, MonochromeOnlyOnTheMonochromeAdapter) {
    EXPECT_FALSE(DisplayBuffer::Compose(*machine).monochrome);
    machine->adapterCode = 1;
    EXPECT_TRUE(DisplayBuffer::Compose(*machine).monochrome);
}

TEST_F(DisplayBufferTest, DiffReportsEveryRowFirstThenOnlyTheChangedRuns) {
    DisplayBuffer display;
    Frame frame = DisplayBuffer::Compose(*machine);
    const std::vector<Damage> first = display.Diff(frame);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(first[24].row, 25);
    EXPECT_EQ(first[24].first, 1);
    EXPECT_EQ(first[24].last, 80);
    display.Commit(frame);
    EXPECT_TRUE(display.Diff(frame).empty());

    // The index counts from 0, so 2 * kColumns begins row 3. Columns 5, 6 and 7 touch and join
    // into one run; 10 and 80 stand apart and give runs of their own.
    for (int column : {5, 6, 7, 10, 80}) frame.cells[2 * kColumns + column - 1].ch = '#';
    frame.cells[20 * kColumns].attr = 0x70;  // row 21, column 1: a colour alone
    const std::vector<Damage> runs = display.Diff(frame);
    ASSERT_EQ(runs.size(), 4u);
    const std::vector<std::array<int, 3>> expected = {
        {3, 5, 7}, {3, 10, 10}, {3, 80, 80}, {21, 1, 1}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ((std::array<int, 3>{runs[i].row, runs[i].first, runs[i].last}), expected[i]) << i;
    }
    // The next Diff must report all rows again, even those that equal the committed frame.
    display.Invalidate();
    EXPECT_EQ(display.Diff(frame).size(), static_cast<std::size_t>(kRows));
}

}  // namespace
}  // namespace qw::pc
