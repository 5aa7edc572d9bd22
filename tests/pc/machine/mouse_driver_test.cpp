/*
 * Exercises MouseDriver on its own, without a Machine or a host. The program's side (Show, Hide,
 * SetPosition, SaveState) and the host's side (HostMoveToCell, HostButton) act on the same
 * position, press counts and visibility counter. Positions are kept in pixels, eight to a cell,
 * while cells count from 1, so column 7 is x = 48.
 */
#include <gtest/gtest.h>

#include "pc/machine/machine.hpp"

namespace qw::pc {
namespace {

class MouseDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mouse.installed = true;
        mouse.Reset(kRows, kColumns);
    }
    MouseDriver mouse;
};

TEST_F(MouseDriverTest, ResetHidesCentresAndAllowsTheWholeScreen) {
    mouse.Show();
    mouse.SetPosition(0, 0);
    mouse.Reset(kRows, kColumns);
    EXPECT_FALSE(mouse.PointerVisible());
    // The centre of 640 by 200 pixels is (320, 100): 320 / 8 + 1 is 41, and 100 / 8 + 1 is 13 with
    // the half cell cut off.
    EXPECT_EQ(mouse.PointerColumn(), 41);
    EXPECT_EQ(mouse.PointerRow(), 13);
    EXPECT_EQ(mouse.maxX, 639);
    EXPECT_EQ(mouse.maxY, 199);
}

TEST_F(MouseDriverTest, VisibleOnlyWhenEveryHideHasItsShow) {
    mouse.Show();
    EXPECT_TRUE(mouse.PointerVisible());
    mouse.Show();  // the counter does not go past visible
    mouse.Hide();
    EXPECT_FALSE(mouse.PointerVisible());
    mouse.Hide();
    // With 0 as visible, the two hides took the counter to -2; this Show brings it to -1, still
    // hidden, and the next one to 0.
    mouse.Show();
    EXPECT_FALSE(mouse.PointerVisible());
    mouse.Show();
    EXPECT_TRUE(mouse.PointerVisible());
}

TEST_F(MouseDriverTest, APointerWithoutAMouseIsNeverVisible) {
    mouse.installed = false;
    mouse.Show();
    EXPECT_FALSE(mouse.PointerVisible());
}

TEST_F(MouseDriverTest, PositionsAreClampedToTheLimits) {
    mouse.minX = 80;
    mouse.maxX = 160;
    mouse.minY = 16;
    mouse.maxY = 40;
    mouse.SetPosition(0, 500);
    EXPECT_EQ(mouse.x, 80);
    EXPECT_EQ(mouse.y, 40);
    // The cell lies at (632, 0), so x is cut to its upper limit and y raised to its lower one.
    mouse.HostMoveToCell(1, 80);
    EXPECT_EQ(mouse.x, 160);
    EXPECT_EQ(mouse.y, 16);
}

TEST_F(MouseDriverTest, PressesAreCountedPerButtonWithThePositionOfTheLast) {
    mouse.HostMoveToCell(2, 3);
    mouse.HostButton(1, true);
    mouse.HostButton(1, false);
    mouse.HostMoveToCell(5, 7);
    mouse.HostButton(1, true);
    mouse.HostButton(1, true);  // still held: not a new press
    mouse.HostButton(2, true);
    EXPECT_EQ(mouse.presses[0].count, 2);
    EXPECT_EQ(mouse.presses[0].x, 6 * 8);
    EXPECT_EQ(mouse.presses[0].y, 4 * 8);
    EXPECT_EQ(mouse.presses[1].count, 1);
    EXPECT_EQ(mouse.presses[2].count, 0);
    // Button 1 is bit 0 and button 2 is bit 1, so both held give 3.
    EXPECT_EQ(mouse.buttons, 3);
    mouse.HostButton(1, false);
    EXPECT_EQ(mouse.buttons, 2);
}

TEST_F(MouseDriverTest, RestoringASavedStateBringsBackPositionPressesAndVisibility) {
    mouse.HostMoveToCell(4, 4);
    mouse.HostButton(1, true);
    mouse.HostButton(1, false);
    mouse.Show();
    mouse.keepMask = 0x00FF;
    const std::string saved = mouse.SaveState();
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(MouseDriver::kStateSize));

    // Reset moves and hides the pointer, so the values below can come only from the saved state.
    mouse.Reset(kRows, kColumns);
    ASSERT_TRUE(mouse.RestoreState(saved));
    EXPECT_EQ(mouse.presses[0].count, 1);
    EXPECT_EQ(mouse.presses[0].x, 24);
    EXPECT_EQ(mouse.x, 24);
    EXPECT_TRUE(mouse.PointerVisible());
    EXPECT_EQ(mouse.keepMask, 0x00FF);
}

TEST_F(MouseDriverTest, AShortOrForeignStateIsRefusedAndChangesNothing) {
    mouse.HostMoveToCell(3, 3);
    const std::string saved = mouse.SaveState();
    mouse.HostMoveToCell(9, 9);
    EXPECT_FALSE(mouse.RestoreState(saved.substr(0, MouseDriver::kStateSize - 1)));
    // This one has the right length, so the content must be checked as well as the size.
    EXPECT_FALSE(mouse.RestoreState(std::string(MouseDriver::kStateSize, 'x')));
    EXPECT_EQ(mouse.PointerRow(), 9);
}

}  // namespace
}  // namespace qw::pc
