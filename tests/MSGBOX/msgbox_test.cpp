/*
 * Checks the word wrap of the message box and the box itself. WrapText is tested alone on short
 * texts and on the help text; the box tests then use its result as the expected content, so they
 * depend on the wrap tests passing. MsgboxTest patterns the screen and takes a snapshot, and
 * ExpectBox checks frame, text, shadow and some neighbouring cells against it. Most tests end with
 * the MSGBOX call that removes the box and expect the snapshot back.
 */
#include "MSGBOX/MSGBOX.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/screen.hpp"
#include "main/hot_keys.hpp"
#include "tests/support/headless_fixture.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/screen_snapshot.hpp"

namespace qw::test {
namespace {

using Lines = std::vector<std::string>;

// Puts one blank between lines, which undoes a wrap only if each break dropped exactly one blank
// and no word was cut. It is therefore used for the help text and not for the cases below.
std::string Joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
    return text;
}

struct WrapCase {
    const char* name;
    std::string text;
    int width;
    Lines lines;
};
void PrintTo(const WrapCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class WrapTextTest : public ::testing::TestWithParam<WrapCase> {};

// Compares the whole list, so a surplus empty line at the end fails as much as a wrong break.
TEST_P(WrapTextTest, BreaksAsExpected) {
    EXPECT_EQ(WrapText(GetParam().text, GetParam().width), GetParam().lines);
}

// A line ends before the last blank that still leaves it within the width: "aa bb cc dd" at 6
// gives "aa bb". Blanks at the start of a line are skipped, those inside it stay. With "abc
// def" at 4 the fifth character is a blank, so the first line is the four characters before it,
// "abc ". A word wider than the line is cut into pieces of the full width.
INSTANTIATE_TEST_SUITE_P(
    Texts, WrapTextTest,
    ::testing::Values(
        WrapCase{"TwoWordsNarrow", "Hello world", 5, {"Hello", "world"}},
        WrapCase{"TwoWordsExact", "Hello world", 11, {"Hello world"}},
        WrapCase{"BreakAtLastFittingSpace", "aa bb cc dd", 6, {"aa bb", "cc dd"}},
        WrapCase{"WordOfExactWidth", "abcd efgh", 4, {"abcd", "efgh"}},
        WrapCase{"LeadingSpacesDropped", "one  two   three", 8, {"one  two", "three"}},
        WrapCase{"SpacesAtLineStartSkipped", "abc    def", 4, {"abc ", "def"}},
        WrapCase{"TrailingSpacesStay", "end  ", 10, {"end  "}},
        WrapCase{"SpacesOnly", "     ", 3, {""}}, WrapCase{"Empty", "", 10, {""}},
        WrapCase{"LongWordCutAtWidth", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        WrapCase{"LongWordAmongShort", "ab abcdefgh cd", 4, {"ab", "abcd", "efgh", "cd"}},
        WrapCase{"LongWordThenSpace", "abcdef gh", 3, {"abc", "def", "gh"}},
        WrapCase{"WidthBelowOneTakenAsOne", "ab", 0, {"a", "b"}}),
    qw::test::CaseName{});

TEST(WrapTextHelp, EighteenLinesAtWidth64WithNothingLost) {
    const std::string help = HelpText();
    // Pins the length of the text, so an edit to the help shows here first, before the line counts
    // and box rows that follow from it.
    ASSERT_EQ(help.size(), 1079u);
    const Lines lines = WrapText(help, 64);
    ASSERT_EQ(lines.size(), 18u);
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    // Exactly 64 says two things: no line is too wide, and at least one uses the full width.
    EXPECT_EQ(longest, 64u);
    EXPECT_EQ(lines.front(), "This program is a front end to the Novell Advanced Netware v2.15");
    EXPECT_EQ(lines.back(), "are provided. ");
    EXPECT_EQ(Joined(lines), help) << "the help text has single blanks only";
}

constexpr int kBoxAttr = 49;
constexpr int kTextAttr = 48;
constexpr int kShadowAttr = 8;

// Compares the screen cell by cell with the snapshot taken before the box, which is needed for the
// shadow too, as that keeps the characters beneath it.
class MsgboxTest : public test::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        test::FillScreenWithPattern(machine());
        before_ = test::TakeSnapshot(host());
        scheme_.boxAttr = kBoxAttr;
        scheme_.boxTextAttr = kTextAttr;
    }

    // MSGBOX has no argument for the row. It takes the top row of the box from the cursor, so
    // Locate has to come first.
    void Show(const std::string& text, int width, int row) {
        Locate(row, 40);
        MSGBOX(text, width, scheme_);
    }

    int Before(int row, int column, bool attribute = false) const {
        // Rows and columns count from 1 and the snapshot is one list, 80 cells a row: row 2,
        // column 1 is index 80.
        const auto i = static_cast<std::size_t>((row - 1) * 80 + (column - 1));
        return attribute ? before_.attrs[i] : before_.chars[i];
    }

    // The frame, the text and the shadow of a box of lines.size() lines from topRow.
    void ExpectBox(int topRow, int left, int width, const Lines& lines) {
        // A frame cell and a blank on either side add four columns to the text. Width 45 from
        // column 16 puts the right edge on column 64.
        const int right = left + width + 3;
        const int bottom = topRow + static_cast<int>(lines.size()) + 1;
        ExpectCell(topRow, left, 201, kBoxAttr);
        ExpectCell(topRow, right, 187, kBoxAttr);
        ExpectCell(bottom, left, 200, kBoxAttr);
        ExpectCell(bottom, right, 188, kBoxAttr);
        for (int column = left + 1; column < right; ++column) {
            ExpectCell(topRow, column, 205, kBoxAttr);
            ExpectCell(bottom, column, 205, kBoxAttr);
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int row = topRow + 1 + static_cast<int>(i);
            ExpectCell(row, left, 186, kBoxAttr);
            ExpectCell(row, right, 186, kBoxAttr);
            ExpectCell(row, left + 1, ' ', kBoxAttr);
            for (int k = 0; k < width; ++k) {
                // Only the characters of the line itself have the text colour; the filling up to
                // the full width has the colour of the box.
                const bool inText = k < static_cast<int>(lines[i].size());
                ExpectCell(row, left + 2 + k, inText ? lines[i][k] : ' ',
                           inText ? kTextAttr : kBoxAttr);
            }
            ExpectCell(row, right - 1, ' ', kBoxAttr);
        }
        // The shadow is two columns wide at the right and one row high below. It starts one row
        // lower and two columns further right than the box.
        for (int row = topRow + 1; row <= bottom; ++row) {
            ExpectShadow(row, right + 1);
            ExpectShadow(row, right + 2);
        }
        for (int column = left + 2; column <= right + 2; ++column) ExpectShadow(bottom + 1, column);
        // The shadow's offset leaves the cell right of the top corner and the one below the second
        // column of the box free, so both must be unchanged.
        ExpectUntouched(topRow, right + 1);
        ExpectUntouched(bottom + 1, left + 1);
        // A box at column 1 has no neighbour on the left; column 0 would index the wrong cell of
        // the snapshot.
        if (left > 1) ExpectUntouched(topRow, left - 1);
    }

    void ExpectCell(int row, int column, int ch, int attr) {
        // Frame codes lie above 127, and a plain char may be signed. The cast puts the expected
        // value into the range 0 to 255.
        EXPECT_EQ(host().Char(row, column), static_cast<unsigned char>(ch))
            << "char at (" << row << ", " << column << ")";
        EXPECT_EQ(host().Attr(row, column), attr) << "attr at (" << row << ", " << column << ")";
    }
    void ExpectShadow(int row, int column) {
        EXPECT_EQ(host().Char(row, column), Before(row, column)) << "shadow keeps the character";
        EXPECT_EQ(host().Attr(row, column), kShadowAttr)
            << "shadow at (" << row << ", " << column << ")";
    }
    void ExpectUntouched(int row, int column) {
        EXPECT_EQ(host().Char(row, column), Before(row, column))
            << "(" << row << ", " << column << ")";
        EXPECT_EQ(host().Attr(row, column), Before(row, column, true))
            << "(" << row << ", " << column << ")";
    }
    void ExpectScreenAsBefore() { test::ExpectSameScreen(before_, test::TakeSnapshot(host())); }

    test::ScreenSnapshot before_;
    ColourScheme scheme_;
};

TEST_F(MsgboxTest, HelpBoxGeometryAndRestore) {
    const Lines lines = WrapText(HelpText(), 64);
    Show(HelpText(), 64, 3);
    // The help text has 18 lines, so from row 3 the bottom frame is on row 3 + 18 + 1 = 22 and the
    // shadow on row 23. The right edge is column 73 and the shadow ends on column 75.
    ExpectBox(3, 6, 64, lines);
    EXPECT_EQ(host().Char(22, 6), 200) << "frame ends on row 22";
    EXPECT_EQ(host().Attr(23, 75), kShadowAttr) << "shadow row 23 reaches column 75";
    // Showing the box leaves the cursor on the bottom left corner of the frame.
    EXPECT_EQ(host().CursorRow(), 22);
    EXPECT_EQ(host().CursorColumn(), 6);
    for (int column = 1; column <= 80; ++column) ExpectUntouched(24, column);

    MSGBOX("", 0, scheme_);
    ExpectScreenAsBefore();
    EXPECT_EQ(host().CursorRow(), 22) << "removal does not move the cursor";
}

struct GeometryCase {
    const char* name;
    std::string text;
    int width;
    int row;
    // The expected left edges follow 40 - (width + 4) / 2 in whole numbers: width 45 gives 16,
    // width 11 gives 33 and width 74 gives 1.
    int left;
};
void PrintTo(const GeometryCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class MsgboxGeometryTest : public MsgboxTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(MsgboxGeometryTest, CentredFramedShadowedAndRestored) {
    const GeometryCase& c = GetParam();
    Show(c.text, c.width, c.row);
    ExpectBox(c.row, c.left, c.width, WrapText(c.text, c.width));
    MSGBOX("", 0, scheme_);
    ExpectScreenAsBefore();
}

// The rows reach the limits of the screen. Width 74 fills columns 1 to 78 and its shadow 79 and
// 80; the box from row 20 has three lines, its frame ends on row 24 and its shadow lies on row 25.
INSTANTIATE_TEST_SUITE_P(Boxes, MsgboxGeometryTest,
                         ::testing::Values(GeometryCase{"Width45", "Hello world", 45, 3, 16},
                                           GeometryCase{"Width5", "Hello world", 5, 10, 36},
                                           GeometryCase{"Width11", "Hello world", 11, 1, 33},
                                           GeometryCase{"Widest", "a full width box", 74, 5, 1},
                                           GeometryCase{"LastRowsThatFit", "one two three", 5, 20,
                                                        36}),
                         qw::test::CaseName{});

TEST_F(MsgboxTest, RemoveWithoutBoxLeavesScreen) {
    MSGBOX("", 0, scheme_);
    ExpectScreenAsBefore();
}

// The first box ends on row 6, where the second begins, so they overlap. One removal has to bring
// back the screen from before the first box, not the one the second was drawn over.
TEST_F(MsgboxTest, SecondShowGivesBackTheFirstScreen) {
    Show("first box", 20, 4);
    Show("second box", 30, 6);
    MSGBOX("", 0, scheme_);
    ExpectScreenAsBefore();
}

// Beyond the supported sizes the box is cut to the screen: nothing is written outside it
// and the removal still gives everything back.
TEST_F(MsgboxTest, TooManyLinesAreCutAboveTheShadowRow) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word ";
    Show(text, 4, 3);
    const Lines all = WrapText(text, 4);
    ASSERT_EQ(all.size(), 40u);
    // From row 3 the text can use rows 4 to 23, which is 20 lines. The frame then closes on row 24
    // and the shadow takes row 25, the last.
    ExpectBox(3, 36, 4, Lines(all.begin(), all.begin() + 20));
    EXPECT_EQ(host().CursorRow(), 24);
    MSGBOX("", 0, scheme_);
    ExpectScreenAsBefore();
}

TEST_F(MsgboxTest, TooWideIsNarrowedToTheScreen) {
    const std::string text(100, 'x');
    Show(text, 90, 2);
    // The screen leaves 80 - 4 - 2 = 74 columns for text, after frame, blanks and shadow. The text
    // must be wrapped at that narrowed width, giving lines of 74 and 26, and not at 90.
    ExpectBox(2, 1, 74, WrapText(text, 74));
    MSGBOX("", 0, scheme_);
    ExpectScreenAsBefore();
}

TEST_F(MsgboxTest, NoRoomForALineShowsNothing) {
    // Even one line needs four rows: top frame, text, bottom frame and shadow. From row 23 the
    // shadow would fall on row 26.
    Show("Hello", 10, 23);
    ExpectScreenAsBefore();
    // A removal after a box that was not shown must have nothing to put back.
    MSGBOX("", 0, scheme_);
    ExpectScreenAsBefore();
}

}  // namespace
}  // namespace qw::test
