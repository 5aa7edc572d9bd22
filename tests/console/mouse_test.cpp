/*
 * Tests the mouse routines against the machine's simulated driver: presence, visibility, presses,
 * position, pointer colours and saved state. Positions are in driver units of eight to a cell,
 * counted from 0, while the host's script and the screen use rows and columns counted from 1. The
 * fixture resets the mouse before each test, since the routines report nothing until that is done.
 */
#include <gtest/gtest.h>

#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "tests/support/headless_fixture.hpp"

namespace qw::test {
namespace {

class MouseTest : public test::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        int present = 0;
        MouseReset(present);
        ASSERT_EQ(present, -1);
    }
    // The cell as the shown frame has it, pointer applied.
    pc::FrameCell Shown(int row, int column) {
        // The pointer is applied only when a frame is shown, so the machine has to flush before
        // the frame is read.
        machine().Flush();
        return host().LastFrame().At(row, column);
    }
};

TEST_F(MouseTest, WithoutADriverEverythingIsZero) {
    Reinstall({.mouseInstalled = false});
    // The outputs start at values other than zero, so the zeros expected below must have been
    // written by the calls.
    int present = 5;
    MouseReset(present);
    EXPECT_EQ(present, 0);
    EXPECT_FALSE(MousePresent());
    int x = 9, y = 9, buttons = 9;
    MouseState(x, y, buttons);
    EXPECT_EQ(x + y + buttons, 0);
    int status = 9, count = 9;
    MousePresses(1, status, count, x, y);
    EXPECT_EQ(status + count + x + y, 0);
    EXPECT_EQ(MouseStateSize(), 0);
    std::string buffer(64, ' ');
    EXPECT_EQ(MouseSaveState(buffer), -1);
    EXPECT_EQ(MouseRestoreState(buffer), -1);
    MouseShow();
    EXPECT_FALSE(machine().mouse.PointerVisible());
}

TEST_F(MouseTest, NotPresentUntilReset) {
    // A new machine undoes the reset made in SetUp.
    Reinstall();
    EXPECT_FALSE(MousePresent());
    int x = 1, y = 1, buttons = 1;
    MouseState(x, y, buttons);
    EXPECT_EQ(x + y + buttons, 0);
    int present = 0;
    MouseReset(present);
    EXPECT_TRUE(MousePresent());
}

// Visibility is a counter: a reset leaves it at -1 and the pointer shows at 0. Two hides bring it
// to -2, so a single show is not enough. It does not rise above 0, so one hide after two shows is
// enough to hide the pointer again.
TEST_F(MouseTest, ShowAndHideCountVisibility) {
    EXPECT_FALSE(machine().mouse.PointerVisible()) << "a reset hides the pointer";
    MouseShow();
    EXPECT_TRUE(machine().mouse.PointerVisible());
    MouseHide();
    MouseHide();
    MouseShow();
    EXPECT_FALSE(machine().mouse.PointerVisible());
    MouseShow();
    MouseShow();
    EXPECT_TRUE(machine().mouse.PointerVisible());
    MouseHide();
    EXPECT_FALSE(machine().mouse.PointerVisible());
}

TEST_F(MouseTest, PressesCountSinceTheLastQueryWithThePositionOfTheLastPress) {
    host().Click(2, 3).Click(6, 11).Press(9, 9, 2);
    // Lets the host play its script: both left clicks, then the right button going down and
    // staying down.
    for (int i = 0; i < 5; ++i) machine().Idle();
    int status = 0, count = 0, x = 0, y = 0;
    MousePresses(1, status, count, x, y);
    EXPECT_EQ(status, 2) << "the right button is held";
    EXPECT_EQ(count, 2);
    // The last left click was at row 6, column 11, which gives x = (11 - 1) * 8 and y = (6 - 1) *
    // 8. The query also clears that button's count, so asking again gives 0.
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 40);
    MousePresses(1, status, count, x, y);
    EXPECT_EQ(count, 0);
    MousePresses(2, status, count, x, y);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(x, 64);
    MousePresses(3, status, count, x, y);
    EXPECT_EQ(count, 0);
}

TEST_F(MouseTest, DriverUnitsMapToCells) {
    MouseShow();
    PrintAt("a", 1, 1, 0x1E);
    PrintAt("z", 25, 80, 0x1E);
    MouseSetPosition(0, 0);
    // The pointer inverts the seven colour bits of the cell beneath it: 0x1E xor 0x7F is 0x61.
    EXPECT_EQ(Shown(1, 1).attr, 0x61);
    MouseSetPosition(632, 192);
    EXPECT_EQ(Shown(25, 80).attr, 0x61);
    EXPECT_EQ(Shown(1, 1).attr, 0x1E);
    int x = 0, y = 0, buttons = 0;
    MouseState(x, y, buttons);
    EXPECT_EQ(x, 632);
    EXPECT_EQ(y, 192);
    EXPECT_EQ(MouseCellHeight(), 8);
}

TEST_F(MouseTest, PointerColoursChangeOnlyTheColoursAsTheMasksSay) {
    struct Case {
        int foreground, background, shownAttr;
    };
    MouseShow();
    PrintAt("Q", 12, 40, 0x1E);
    MouseSetPosition(39 * 8, 11 * 8);
    // For each half, -1 keeps the cell's colour, -2 inverts it and another value replaces it. With
    // -2 and 4 the foreground 0xE becomes 1 and the background 4, giving 0x41. Only three bits of
    // the background count, so 9 gives 1.
    for (const Case c : {Case{-1, -1, 0x1E}, Case{-2, -2, 0x61}, Case{-2, 4, 0x41},
                         Case{15, 9, 0x1F}, Case{-1, 2, 0x2E}, Case{0, -2, 0x60}}) {
        MouseSetPointerColours(c.foreground, c.background);
        const pc::FrameCell cell = Shown(12, 40);
        EXPECT_EQ(cell.ch, 'Q');
        EXPECT_EQ(cell.attr, c.shownAttr) << c.foreground << ", " << c.background;
    }
    // The pointer exists only in the shown frame; the cell in video memory keeps its attribute.
    EXPECT_EQ(host().Attr(12, 40), 0x1E);
}

TEST_F(MouseTest, MouseWindowConfinesThePointer) {
    // The arguments are top, left, bottom and right in cells. The corners become x = 9 * 8 = 72, y
    // = 4 * 8 = 32 and x = 19 * 8 = 152, y = 9 * 8 = 72, and positions outside are moved to the
    // nearest edge.
    MouseWindow(5, 10, 10, 20);
    MouseSetPosition(0, 0);
    int x = 0, y = 0, buttons = 0;
    MouseState(x, y, buttons);
    EXPECT_EQ(x, 72);
    EXPECT_EQ(y, 32);
    MouseSetPosition(639, 199);
    MouseState(x, y, buttons);
    EXPECT_EQ(x, 152);
    EXPECT_EQ(y, 72);
    MouseWindow(1, 1, 25, 80);
    MouseSetPosition(632, 192);
    MouseState(x, y, buttons);
    EXPECT_EQ(x, 632);
}

TEST_F(MouseTest, RestoringTheStateBringsBackPendingPresses) {
    host().Click(4, 4);
    machine().Idle();
    machine().Idle();
    std::string buffer(static_cast<std::size_t>(MouseStateSize()), '\0');
    // The state is saved before the query, because the query clears the count. Restoring must
    // bring back both the count and the place of the press, x = (4 - 1) * 8 = 24.
    ASSERT_EQ(MouseSaveState(buffer), 0);
    int status = 0, count = 0, x = 0, y = 0;
    MousePresses(1, status, count, x, y);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(MouseRestoreState(buffer), 0);
    MousePresses(1, status, count, x, y);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(x, 24);
}

TEST_F(MouseTest, AShortStateBufferIsRefused) {
    // One byte too few: saving must leave the buffer untouched, and restoring must leave the
    // pointer where it is.
    std::string shortBuffer(static_cast<std::size_t>(MouseStateSize() - 1), '\0');
    EXPECT_EQ(MouseSaveState(shortBuffer), -1);
    EXPECT_EQ(shortBuffer, std::string(shortBuffer.size(), '\0'));
    MouseSetPosition(100, 100);
    EXPECT_EQ(MouseRestoreState(shortBuffer), -1);
    int x = 0, y = 0, buttons = 0;
    MouseState(x, y, buttons);
    EXPECT_EQ(x, 100);
}

}  // namespace
}  // namespace qw::test
