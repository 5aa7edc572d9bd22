/*
 * Checks the console routines for clearing, printing, line ends, scrolling and cursor control by
 * calling them and reading back characters, colours and cursor. Rows run from 1 to 25 and columns
 * from 1 to 80. Tests first put other text or colours on the screen, so that changed cells stand
 * out from untouched ones.
 */
#include <gtest/gtest.h>

#include "console/screen.hpp"
#include "tests/support/headless_fixture.hpp"

namespace qw::test {
namespace {

class ConsoleOutputTest : public test::HeadlessTest {};

TEST_F(ConsoleOutputTest, ClearConsoleBlanksInColourSevenAndHomesTheCursor) {
    ColourRegion(1, 1, 25, 80, 0x4E);
    PrintAt("junk", 12, 12, 0x4E);
    Locate(12, 12);
    ClearConsole();
    EXPECT_TRUE(CharactersAre({1, 1, 25, 80}, ' '));
    EXPECT_TRUE(AttributesAre({1, 1, 25, 80}, 7));
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleOutputTest, PrintWritesInColourSevenAndMovesTheCursor) {
    ColourRegion(1, 1, 25, 80, 0x1E);
    Locate(5, 78);
    // Columns 78 to 80 take "abc", and "de" wraps to row 6. The cells behind it keep 0x1E, since
    // printing recolours just what it writes.
    ConsolePrint("abcde");
    EXPECT_EQ(host().Text(5, 78, 3), "abc");
    EXPECT_EQ(host().Text(6, 1, 2), "de");
    EXPECT_TRUE(AttributesAre({5, 78, 5, 80}, 7));
    EXPECT_TRUE(AttributesAre({6, 3, 6, 80}, 0x1E));
    EXPECT_EQ(CursorRow(), 6);
    EXPECT_EQ(CursorColumn(), 3);
}

TEST_F(ConsoleOutputTest, TheScreenScrollsUpAtTheBottom) {
    ClearConsole();
    PrintAt("second", 2, 1, 0x1E);
    Locate(25, 1);
    ConsolePrint("last");
    // A new line on row 25 moves the rows up with their colours and leaves a blank row in colour
    // 7.
    ConsoleNewLine();
    EXPECT_EQ(host().Text(1, 1, 6), "second");
    EXPECT_TRUE(AttributesAre({1, 1, 1, 6}, 0x1E));
    EXPECT_EQ(host().Text(24, 1, 4), "last");
    EXPECT_TRUE(CharactersAre({25, 1, 25, 80}, ' '));
    EXPECT_TRUE(AttributesAre({25, 1, 25, 80}, 7));
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(ConsoleOutputTest, LineEndsAndTabsMoveTheCursor) {
    ClearConsole();
    // A bare line feed also returns to column 1. The tab after "ab" goes on to column 9, and the
    // last carriage return lets X overwrite the a.
    ConsolePrint("one\r\ntwo\nab\tc\rX");
    EXPECT_EQ(host().Text(1, 1, 3), "one");
    EXPECT_EQ(host().Text(2, 1, 3), "two");
    EXPECT_EQ(host().Text(3, 1, 10), "Xb      c ");
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_EQ(CursorColumn(), 2);
}

TEST_F(ConsoleOutputTest, CursorPositionVisibilityAndShape) {
    Locate(7, 33);
    EXPECT_EQ(CursorRow(), 7);
    EXPECT_EQ(CursorColumn(), 33);
    Locate(99, -4);  // kept on the screen
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(CursorColumn(), 1);
    HideCursor();
    EXPECT_FALSE(CursorShown());
    EXPECT_FALSE(host().CursorVisible());
    ShowCursor();
    EXPECT_TRUE(CursorShown());
    SetCursorShape(0, 7);
    // The block flag is read from the last frame, so each shape needs a flush before it can be
    // seen.
    machine().Flush();
    EXPECT_TRUE(host().LastFrame().cursorBlock);
    SetCursorShape(6, 7);
    machine().Flush();
    EXPECT_FALSE(host().LastFrame().cursorBlock);
}

TEST_F(ConsoleOutputTest, OutputRoutinesRenderNothingThemselves) {
    ClearConsole();
    ConsolePrint("text");
    PrintColoured("more", 0x1E);
    // Showing the output is left to the caller, so several writes can share one flush.
    EXPECT_EQ(host().FlushCount(), 0);
    EXPECT_EQ(host().Waits(), 0);
}

}  // namespace
}  // namespace qw::test
