/*
 * Tests drawing boxes, saving and restoring rectangles, scrolling them and printing a list in a
 * window. Most tests fill page 0 with a pattern or a single colour, run a routine, and then
 * compare cells or the whole page with what was there before. Rectangles are given as top, left,
 * bottom and right, counted from 1 and including both ends. A saved rectangle is a CellBuffer with
 * one value per cell.
 */
#include "console/windows.hpp"

#include <gtest/gtest.h>

#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "tests/support/headless_fixture.hpp"

namespace qw::test {
namespace {

class WindowsTest : public test::HeadlessTest {
  protected:
    // A character and an attribute of its own in every cell of page 0.
    void FillPattern() {
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                // Numbers the cells from 0 in reading order. Row 5, column 9 is n = 328, with
                // character '!' + 58 and attribute 1 + 76. The characters never include a blank
                // and the attributes stay within 1 to 126, so a blanked cell stands out and 255 is
                // never passed by accident.
                const int n = (row - 1) * 80 + column - 1;
                PrintAt(std::string(1, static_cast<char>('!' + n % 90)), row, column, 1 + n % 126);
            }
        }
    }
    std::vector<std::uint8_t> Bytes() const {
        const auto& bytes = pc::TheMachine().video.bytes;
        // Copies page 0 only, so the result can be kept and compared after later writes.
        return {bytes.begin(), bytes.begin() + pc::kPageBytes};
    }
};

TEST_F(WindowsTest, DrawBoxDoubleFrameLeavesTheInside) {
    PrintAt("c", 2, 2, 0x07);
    DrawBox(1, 1, 3, 3, 2, 30, ActivePage);
    EXPECT_EQ(host().Text(1, 1, 3), "\xC9\xCD\xBB");
    // The literal is split because 'c' is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    EXPECT_EQ(host().Text(2, 1, 3),
              "\xBA"
              "c\xBA");
    EXPECT_EQ(host().Text(3, 1, 3), "\xC8\xCD\xBC");
    EXPECT_TRUE(AttributesAre({1, 1, 1, 3}, 30));
    EXPECT_TRUE(AttributesAre({3, 1, 3, 3}, 30));
    EXPECT_EQ(host().Attr(2, 1), 30);
    EXPECT_EQ(host().Attr(2, 2), 0x07);
    EXPECT_EQ(host().Attr(2, 3), 30);
}

TEST_F(WindowsTest, EveryStyleHasItsCharacters) {
    struct Case {
        int style;
        const char* top;     // top-left, horizontal, top-right
        const char* side;    // vertical
        const char* bottom;  // bottom-left, horizontal, bottom-right
    };
    // Styles 1 to 4 choose line characters. 42 and 32 are drawn as themselves, an asterisk and a
    // blank. Only the low byte counts, so 256 + 2 draws the same frame as 2.
    for (const Case c : {Case{1, "\xDA\xC4\xBF", "\xB3", "\xC0\xC4\xD9"},
                         Case{3, "\xD5\xCD\xB8", "\xB3", "\xD4\xCD\xBE"},
                         Case{4, "\xD6\xC4\xB7", "\xBA", "\xD3\xC4\xBD"},
                         Case{256 + 2, "\xC9\xCD\xBB", "\xBA", "\xC8\xCD\xBC"},  // the low byte
                         Case{42, "***", "*", "***"}, Case{32, "   ", " ", "   "}}) {
        DrawBox(5, 10, 7, 12, c.style, 7, ActivePage);
        EXPECT_EQ(host().Text(5, 10, 3), c.top) << c.style;
        EXPECT_EQ(host().Text(6, 10, 1), c.side) << c.style;
        EXPECT_EQ(host().Text(6, 12, 1), c.side) << c.style;
        EXPECT_EQ(host().Text(7, 10, 3), c.bottom) << c.style;
    }
}

TEST_F(WindowsTest, DrawBoxWith255KeepsTheColours) {
    ColourRegion(1, 1, 25, 80, 0x5A);
    DrawBox(10, 10, 14, 30, 1, KeepAttribute, ActivePage);
    EXPECT_EQ(host().Char(10, 10), 0xDA);
    EXPECT_EQ(host().Char(14, 30), 0xD9);
    EXPECT_TRUE(AttributesAre({1, 1, 25, 80}, 0x5A));
}

TEST_F(WindowsTest, SaveDrawRestoreGivesBackTheExactScreen) {
    FillPattern();
    const auto before = Bytes();
    CellBuffer saved;
    // Save, clear, draw and restore use the same rectangle. The whole page is compared afterwards,
    // so damage outside the rectangle would show as well.
    SaveRegion(4, 20, 12, 60, saved);
    ClearRegion(4, 20, 12, 60, 0x70, ActivePage);
    DrawBox(4, 20, 12, 60, 2, 0x1F, ActivePage);
    RestoreRegion(4, 20, 12, 60, saved);
    EXPECT_EQ(Bytes(), before);

    SaveRegionPageZero(1, 1, 25, 80, saved);
    ClearRegion(1, 1, 25, 80, 7, 0);
    RestoreRegionPageZero(1, 1, 25, 80, saved);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(WindowsTest, ASaveHoldsTheCellsInReadingOrder) {
    FillPattern();
    CellBuffer saved;
    SaveRegion(3, 10, 5, 12, saved);
    ASSERT_EQ(saved.size(), 9u);
    std::size_t i = 0;
    for (int row = 3; row <= 5; ++row) {
        for (int column = 10; column <= 12; ++column, ++i) {
            // The character is in the low byte of a saved value and the attribute in the high
            // byte.
            EXPECT_EQ(saved[i], host().Char(row, column) + 256 * host().Attr(row, column)) << i;
        }
    }
}

TEST_F(WindowsTest, SavingAndRestoringKeepThePointerCounterBalanced) {
    int present = 0;
    MouseReset(present);
    MouseShow();
    CellBuffer saved;
    SaveRegion(1, 1, 2, 2, saved);
    RestoreRegion(1, 1, 2, 2, saved);
    // The pointer shows only while its counter is at 0, so a hide without a matching show in
    // either routine would leave it hidden.
    EXPECT_TRUE(machine().mouse.PointerVisible());
}

TEST_F(WindowsTest, RectanglesOffTheScreenAndShortBuffersAreSafe) {
    FillPattern();
    const auto before = Bytes();
    CellBuffer saved;
    SaveRegion(24, 79, 30, 90, saved);  // only 2 x 2 of it is on the screen
    EXPECT_EQ(saved.size(), 4u);
    RestoreRegion(24, 79, 30, 90, saved);
    // The buffer has three cells of 'A' with attribute 7 for a rectangle of 2000. The fourth cell
    // must still be the old one, whose character is byte 6 of the page at two bytes a cell.
    RestoreRegion(1, 1, 25, 80, CellBuffer(3, 0x0741));
    EXPECT_EQ(host().Text(1, 1, 4), std::string("AAA") + static_cast<char>(before[6]));
    SaveRegion(10, 10, 5, 5, saved);  // inverted: nothing
    EXPECT_TRUE(saved.empty());
    // Nothing is compared after these two calls; they only have to get through with rectangles far
    // larger than the screen.
    DrawBox(-3, -3, 200, 200, 1, 7, ActivePage);
    ScrollRegionUp(-10, -10, 100, 100, 3, ActivePage);
}

TEST_F(WindowsTest, ScrollRegionUpMovesRowsAndBlanksTheFreedOnes) {
    FillPattern();
    CellBuffer row7, row20;
    SaveRegion(7, 10, 7, 30, row7);
    SaveRegion(20, 10, 20, 30, row20);
    CellBuffer freedAttrs;
    SaveRegion(19, 10, 20, 30, freedAttrs);
    // Rows 5 to 20 move up by two: row 7 lands on row 5, row 20 on row 18, and rows 19 and 20
    // become free.
    ScrollRegionUp(5, 10, 20, 30, 2, ActivePage);
    CellBuffer now5, now18;
    SaveRegion(5, 10, 5, 30, now5);
    SaveRegion(18, 10, 18, 30, now18);
    EXPECT_EQ(now5, row7);
    EXPECT_EQ(now18, row20);
    EXPECT_TRUE(CharactersAre({19, 10, 20, 30}, ' '));
    for (int column = 10; column <= 30; ++column) {
        // The freed cells lose their characters but keep their attributes. Row 19 comes first in
        // the buffer, so column - 10 is the index, and the shift takes the attribute from the high
        // byte.
        EXPECT_EQ(host().Attr(19, column), freedAttrs[static_cast<std::size_t>(column - 10)] >> 8);
    }
    EXPECT_EQ(host().Char(5, 9), '!' + (4 * 80 + 8) % 90) << "outside the rectangle";
}

TEST_F(WindowsTest, ScrollByZeroChangesNothingAndByAllBlanksAll) {
    FillPattern();
    const auto before = Bytes();
    ScrollRegionUp(5, 10, 20, 30, 0, ActivePage);
    EXPECT_EQ(Bytes(), before);
    // The rectangle has 16 rows, so nothing is left to move and all of it is blanked.
    ScrollRegionUp(5, 10, 20, 30, 16, ActivePage);
    EXPECT_TRUE(CharactersAre({5, 10, 20, 30}, ' '));
}

TEST_F(WindowsTest, PrintArrayWindowPrintsSlicesPaddedToTheWidth) {
    const std::vector<std::string> items = {"ABC", "ABCDEFGHIJKLM"};
    struct Case {
        int firstChar;
        const char* first;
        const char* second;
    };
    // The first character counts from 1. With 3 and a width of 10, "ABC" gives "C" and nine
    // blanks, and the longer item gives its characters 3 to 12.
    for (const Case c :
         {Case{1, "ABC       ", "ABCDEFGHIJ"}, Case{3, "C         ", "CDEFGHIJKL"}}) {
        Locate(10, 5);
        PrintArrayWindow(items, 2, c.firstChar, 10, 0x1E, ActivePage);
        EXPECT_EQ(host().Text(10, 5, 10), c.first) << c.firstChar;
        EXPECT_EQ(host().Text(11, 5, 10), c.second) << c.firstChar;
        EXPECT_TRUE(AttributesAre({10, 5, 11, 14}, 0x1E));
        EXPECT_EQ(host().Char(10, 15), 0) << "exactly width cells";
    }
}

TEST_F(WindowsTest, PrintArrayWindowKeepsColoursAndBlanksMissingItems) {
    ColourRegion(1, 1, 25, 80, 0x70);
    const std::vector<std::string> items = {"one"};
    Locate(3, 3);
    // Three rows are asked for but there is one item; the other two rows are printed as blanks
    // instead of being read past the end of the list.
    PrintArrayWindow(items, 3, 1, 5, KeepAttribute, ActivePage);
    EXPECT_EQ(host().Text(3, 3, 5), "one  ");
    EXPECT_EQ(host().Text(4, 3, 5), "     ");
    EXPECT_EQ(host().Text(5, 3, 5), "     ");
    EXPECT_TRUE(AttributesAre({1, 1, 25, 80}, 0x70));
    EXPECT_EQ(CursorRow(), 3);
}

}  // namespace
}  // namespace qw::test
