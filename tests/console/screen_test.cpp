/*
 * Tests the routines that print, colour, clear and read the text screen, and those that describe
 * the video adapter. They write to the machine's video memory, which the tests read back through
 * the host for page 0 or directly for other pages. Rows and columns count from 1, a new machine's
 * cells are all zero, and an attribute of 255 or -1 tells the string routines to keep the colours
 * in place.
 */
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "console/keyboard_mouse.hpp"
#include "tests/support/headless_fixture.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

class ScreenTest : public test::HeadlessTest {
  protected:
    // Every cell of page 0 in one colour, and a letter of its own where it matters.
    void Paint(int attribute) { ColourRegionOnPage(1, 1, 25, 80, attribute, 0); }
};

TEST_F(ScreenTest, PrintColouredRunsOnAtTheNextRowAndLeavesTheCursor) {
    Locate(3, 75);
    // Six letters fit in columns 75 to 80 and the other four start the next row. The cursor only
    // gives the starting place and does not move.
    PrintColoured("ABCDEFGHIJ", 0x1E);
    EXPECT_EQ(host().Text(3, 75, 6), "ABCDEF");
    EXPECT_EQ(host().Text(4, 1, 4), "GHIJ");
    EXPECT_TRUE(AttributesAre({3, 75, 3, 80}, 0x1E));
    EXPECT_TRUE(AttributesAre({4, 1, 4, 4}, 0x1E));
    EXPECT_TRUE(AttributesAre({4, 5, 4, 80}, 0));
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_EQ(CursorColumn(), 75);
}

TEST_F(ScreenTest, PrintColouredWithEmptyTextChangesNothingAndBalancesThePointer) {
    int present = 0;
    MouseReset(present);
    MouseShow();
    Paint(0x17);
    PrintColoured("", 0x4F);
    EXPECT_TRUE(AttributesAre({1, 1, 25, 80}, 0x17));
    EXPECT_TRUE(CharactersAre({1, 1, 25, 80}, 0));
    // Reset and MouseShow leave the counter at 0. It must be 0 again after the call, even on the
    // path for empty text, so each hide needs its matching show.
    EXPECT_EQ(machine().mouse.visibility, 0);
}

// Each string routine, started at row 2, column 5 (through the cursor where it uses one).
struct StringRoutine {
    const char* name;
    std::function<void(const std::string&, int)> print;
};
void PrintTo(const StringRoutine& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

// Joins the screen fixture with a parameter, so that the same two tests run for each string
// routine.
class KeepAttributeTest : public ScreenTest, public ::testing::WithParamInterface<StringRoutine> {};

TEST_P(KeepAttributeTest, WritesCharactersOnlyWith255AndMinusOne) {
    // Both values mean that the attributes stay. The whole screen is checked, so a stray colour
    // anywhere would show.
    for (int keep : {255, -1}) {
        Paint(0x1E);
        Locate(2, 5);
        GetParam().print("Keep", keep);
        EXPECT_EQ(host().Text(2, 5, 4), "Keep") << GetParam().name << " " << keep;
        EXPECT_TRUE(AttributesAre({1, 1, 25, 80}, 0x1E)) << GetParam().name << " " << keep;
    }
}

TEST_P(KeepAttributeTest, WritesCharacterAndAttributeOtherwise) {
    Locate(2, 5);
    GetParam().print("Hue", 0x4F);
    EXPECT_EQ(host().Text(2, 5, 3), "Hue");
    EXPECT_TRUE(AttributesAre({2, 5, 2, 7}, 0x4F)) << GetParam().name;
    EXPECT_TRUE(AttributesAre({2, 8, 2, 8}, 0)) << GetParam().name;
}

// The lambdas bring routines with different parameters to one signature. PrintAt gets the position
// that the tests give the others through Locate.
INSTANTIATE_TEST_SUITE_P(
    Routines, KeepAttributeTest,
    ::testing::Values(
        StringRoutine{"PrintColoured", [](const std::string& text,
                                          int attribute) { PrintColoured(text, attribute); }},
        StringRoutine{"PrintColouredOnPage",
                      [](const std::string& text, int attribute) {
                          PrintColouredOnPage(text, attribute, ActivePage);
                      }},
        StringRoutine{
            "PrintColouredPageZero",
            [](const std::string& text, int attribute) { PrintColouredPageZero(text, attribute); }},
        StringRoutine{"PrintAt", [](const std::string& text,
                                    int attribute) { PrintAt(text, 2, 5, attribute); }}),
    qw::test::CaseName{});

TEST_F(ScreenTest, PagesAreChosenAsEachRoutineSays) {
    machine().video.cursor[1] = {9, 9};  // page 1's own cursor: row 10, column 10
    Locate(5, 5);
    // The text goes where page 1's own cursor stands, not to row 5, column 5, where Locate put the
    // cursor of the active page 0.
    PrintColouredOnPage("P1", 7, 1);
    EXPECT_EQ(machine().video.CharAt(1, 10, 10), 'P');
    EXPECT_EQ(host().Char(10, 10), 0) << "page 0 untouched";

    machine().video.activePage = 1;
    PrintColouredPageZero("Z", 7);  // the active page's cursor, written on page 0
    EXPECT_EQ(machine().video.CharAt(0, 10, 10), 'Z');
    // PrintAt writes on page 0 even while page 1 is the active one.
    PrintAt("A", 1, 1, 7);
    EXPECT_EQ(machine().video.CharAt(0, 1, 1), 'A');
    EXPECT_EQ(machine().video.CharAt(1, 1, 1), 0);
}

TEST_F(ScreenTest, ColourRegionStores255AsAnyOtherValue) {
    PrintAt("abc", 4, 4, 0x07);
    // Here 255 is an ordinary attribute and is stored, unlike in the string routines and
    // ClearRegion.
    ColourRegion(4, 4, 6, 6, 255);
    EXPECT_TRUE(AttributesAre({4, 4, 6, 6}, 255));
    EXPECT_TRUE(AttributesAre({4, 7, 4, 7}, 0));
    EXPECT_EQ(host().Text(4, 4, 3), "abc");
}

TEST_F(ScreenTest, ClearRegionBlanksAndKeepsColoursWith255) {
    Paint(0x30);
    PrintAt("xyz", 8, 10, KeepAttribute);
    ClearRegion(8, 10, 9, 12, 255, ActivePage);
    EXPECT_TRUE(CharactersAre({8, 10, 9, 12}, ' '));
    EXPECT_TRUE(AttributesAre({1, 1, 25, 80}, 0x30));
    // With an attribute other than 255 the region is recoloured as well as blanked, and the cell
    // to its right keeps 0x30.
    ClearRegion(8, 10, 9, 12, 0x47, ActivePage);
    EXPECT_TRUE(AttributesAre({8, 10, 9, 12}, 0x47));
    EXPECT_TRUE(AttributesAre({8, 13, 8, 13}, 0x30));
}

TEST_F(ScreenTest, RoutinesNeverWriteOutsideVideoMemory) {
    // A copy of the whole video memory, so that a write on any page would be noticed. Each call
    // below names a place, page or rectangle that must be refused.
    const auto before = machine().video.bytes;
    PrintAt("x", 30000, 30000, 7);
    PrintAt("x", -30000, 1, 7);
    PrintColouredOnPage("x", 7, 8);
    ClearRegion(5, 5, 4, 4, 7, ActivePage);  // inverted
    ColourRegion(-100, -100, -50, -50, 7);
    EXPECT_EQ(machine().video.bytes, before);

    ColourRegion(-5, -5, 300, 300, 0x21);  // clipped to the screen
    EXPECT_TRUE(AttributesAre({1, 1, 25, 80}, 0x21));
    EXPECT_EQ(machine().video.AttrAt(1, 1, 1), 0) << "the next page is not the screen";
    // Printing starts in the last cell of page 0 with more characters than memory has cells left,
    // so it runs on through the following pages.
    Locate(25, 80);
    PrintColoured(std::string(40000, '#'), 7);  // runs to the end of memory, no further
    // A cell is two bytes, character first, so the last character lies two bytes before the end.
    EXPECT_EQ(machine().video.Load(pc::kPageBytes * pc::kPageCount - 2), '#');
}

TEST_F(ScreenTest, MakeAttribute) {
    struct Case {
        int foreground, background, attribute;
    };
    // The attribute is background * 16 + foreground, with 128 added for a foreground of 16 or
    // more: 20 on 0 is 128 + 4 = 132. The background keeps three bits, so 7 on 9 gives 1 * 16 + 7
    // = 23.
    for (const Case c : {Case{15, 4, 79}, Case{20, 0, 132}, Case{14, 1, 30}, Case{31, 1, 159},
                         Case{7, 9, 23}, Case{0, 0, 0}}) {
        EXPECT_EQ(MakeAttribute(c.foreground, c.background), c.attribute)
            << c.foreground << ", " << c.background;
    }
}

TEST_F(ScreenTest, ReadScreenTextReadsAsManyCharactersAsTheBufferHolds) {
    PrintAt("The quick brown fox", 6, 70, 0x1E);
    // Row 6 has eleven cells from column 70 on, so the last two of the thirteen characters come
    // from the start of row 7.
    std::string buffer(13, '?');
    ReadScreenText(6, 70, buffer);
    EXPECT_EQ(buffer, "The quick bro");
    std::string empty;
    ReadScreenText(6, 70, empty);
    EXPECT_TRUE(empty.empty());
    machine().video.activePage = 2;  // it reads page 0 whatever is shown
    std::string again(3, '?');
    ReadScreenText(6, 70, again);
    EXPECT_EQ(again, "The");
}

TEST_F(ScreenTest, DetectAdapterTestsOncePerMachine) {
    EXPECT_EQ(DetectAdapter(), 7);
    // The first answer is kept, so a changed adapter code is not noticed until a new machine is
    // installed.
    machine().adapterCode = 3;
    EXPECT_EQ(DetectAdapter(), 7);
    Reinstall({.adapterCode = 1, .monochromeController = true});
    EXPECT_EQ(DetectAdapter(), 1);
}

TEST_F(ScreenTest, PeekByteReadsTheControllerPort) {
    // Both calls name the same address, since 0x40 * 16 + 0x63 = 0x463. The byte is the low half
    // of the display controller's port: 0x3D4 for colour, 0x3B4 for monochrome.
    EXPECT_EQ(PeekByte(0, 0x463), 0xD4);
    EXPECT_EQ(PeekByte(0x40, 0x63), 0xD4);
    Reinstall({.adapterCode = 1, .monochromeController = true});
    EXPECT_EQ(PeekByte(0, 0x463), 0xB4);
    PrintAt("M", 1, 1, 7);
    // Segment 0xB800 is the text memory, whose first byte is the character at row 1, column 1.
    EXPECT_EQ(PeekByte(static_cast<int>(0xB800), 0), 'M');
}

TEST_F(ScreenTest, GetVideoStateReportsTheTextScreen) {
    int mode = 0, page = 0, pageBytes = 0, rows = 0, columns = 0;
    GetVideoState(mode, page, pageBytes, rows, columns);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(page, 0);
    // A page takes 4096 bytes although its 25 * 80 cells fill only 4000, so page offsets must not
    // be computed from the cell count.
    EXPECT_EQ(pageBytes, 4096);
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(columns, 80);
    Reinstall({.adapterCode = 1, .monochromeController = true});
    GetVideoState(mode, page, pageBytes, rows, columns);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(rows, 25);
}

}  // namespace
}  // namespace qw::test
