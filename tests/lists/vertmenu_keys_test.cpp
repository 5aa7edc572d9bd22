// Moving through a list window with the keyboard, polled one key per call and modally.
#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "tests/lists/list_test.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

using pc::Keystroke;
using pc::keys::Down;
using pc::keys::End;
using pc::keys::Enter;
using pc::keys::Esc;
using pc::keys::Home;
using pc::keys::PgDn;
using pc::keys::PgUp;
using pc::keys::Up;

// Braces would turn the two arguments into a two-element list; the parentheses select the
// constructor that takes a count and a value. Zero times gives an empty sequence.
std::vector<Keystroke> Repeat(Keystroke key, int times) {
    return std::vector<Keystroke>(static_cast<std::size_t>(times), key);
}

// Joins key sequences in playing order, so that a case table can write End followed by nineteen
// Ups as one expression. The left operand is taken by value, so the caller's sequence stays as it
// was.
std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Shared by the plain tests and, through WithParamInterface, by the parameterised suites below, so
// that they all drive the window with the same helpers.
class KeysTest : public ListTest {
  protected:
    // Opens at (row, column) and feeds the keys one poll each.
    void Drive(int row, int column, const std::vector<Keystroke>& keys) {
        // The opening call already polls once and needs a key of its own. Home serves for that and
        // puts the bar on item 1, whatever current held before.
        host().Key(Home);
        for (const Keystroke& k : keys) host().Key(k);
        Open(row, column);
        // Home went to the call in Open, so one poll per listed key remains: three Downs take four
        // calls in all. A count that disagrees with the queue would leave keys unread or polls
        // without a key.
        Poll(static_cast<int>(keys.size()));
    }
    // The item number shown on a row ("Item 082" gives 82) of a window at column left.
    int ItemShownOn(int row, int left = 1) const { return std::stoi(TextAt(row, left + 7, 3)); }
};

struct TenCase {
    const char* name;
    std::vector<Keystroke> keys;
    int current;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type; without it a failing case would be printed as raw bytes.
void PrintTo(const TenCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class TenItemsTest : public KeysTest, public ::testing::WithParamInterface<TenCase> {};

TEST_P(TenItemsTest, MovesAndWraps) {
    items = NumberedItems(10);
    Drive(3, 5, GetParam().keys);
    EXPECT_EQ(current, GetParam().current);
    // The frame's top edge is on row 3, so item 1 is on row 4 and item 10 on row 13. Column 6 lies
    // inside the frame, just left of the texts, and carries the bar's colour too.
    EXPECT_EQ(BarRow(4, 13, 6), 3 + GetParam().current);
    EXPECT_EQ(mode, 3);
}

INSTANTIATE_TEST_SUITE_P(Keys, TenItemsTest,
                         ::testing::Values(TenCase{"UpOnFirstWrapsToLast", {Up}, 10},
                                           TenCase{"DownOnLastWrapsToFirst", {End, Down}, 1},
                                           TenCase{"UpThenDown", {Up, Down}, 1},
                                           TenCase{"ThreeDowns", Repeat(Down, 3), 4},
                                           TenCase{"End", {End}, 10},
                                           TenCase{"HomeAfterEnd", {End, Home}, 1},
                                           TenCase{"PageKeysKeepTheRow", {Down, PgDn, PgUp}, 2}),
                         CaseName{});

struct HundredCase {
    const char* name;
    std::vector<Keystroke> keys;
    int current;
    // The item on the top row of the window once every key is handled; together with current it
    // fixes the row of the bar.
    int firstShown;
    int thumbRow;
};
void PrintTo(const HundredCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class HundredItemsTest : public KeysTest, public ::testing::WithParamInterface<HundredCase> {};

// From (4, 1) with lastRow 24: F = 5, B = 23, V = 19, the scroll bar in column 14.
TEST_P(HundredItemsTest, ScrollsAndMovesTheThumb) {
    const HundredCase& c = GetParam();
    items = NumberedItems(100);
    lastRow = 24;
    Drive(4, 1, c.keys);
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(ItemShownOn(5), c.firstShown);
    EXPECT_EQ(ItemShownOn(23), c.firstShown + 18);
    // For End this is 5 + 100 - 82 = 23, the last item row. A bar missing from rows 5 to 23 gives
    // 0 and fails as well.
    EXPECT_EQ(BarRow(5, 23, 2), 5 + c.current - c.firstShown);
    // The search leaves out rows 5 and 23, which hold the arrows, so the thumb has 17 rows to move
    // in.
    EXPECT_EQ(ThumbRow(6, 22, 14), c.thumbRow);
    EXPECT_EQ(CharAt(5, 14), kUpArrowChar);
    EXPECT_EQ(CharAt(23, 14), kDownArrowChar);
}

// A page is 19 items, so the last page starts at 100 - 19 + 1 = 82, and five PgDn from item 1 stop
// there instead of at 96. The expected thumb rows fit 6 + (current - 1) * 17 / 100 in whole
// numbers: item 81 gives 6 + 13 = 19. Unlike the ten-item list, which fits its window, this one
// scrolls and does not wrap at its ends.
INSTANTIATE_TEST_SUITE_P(
    Keys, HundredItemsTest,
    ::testing::Values(HundredCase{"Start", {}, 1, 1, 6}, HundredCase{"End", {End}, 100, 82, 22},
                      HundredCase{"PgDnFromTheThirdRow", {Down, Down, PgDn}, 22, 20, 9},
                      HundredCase{"PgDnAtTheEndShowsTheLastPage", {End, PgDn}, 100, 82, 22},
                      HundredCase{"FivePgDnReachTheLastPage", Repeat(PgDn, 5), 82, 82, 19},
                      HundredCase{"PgUpGoesBackAPage", {PgDn, PgDn, PgUp}, 20, 20, 9},
                      HundredCase{"PgUpOnTheFirstPageDoesNothing", {Down, PgUp}, 2, 1, 6},
                      HundredCase{"DownOnTheLastRowScrollsByOne", Repeat(Down, 19), 20, 2, 9},
                      HundredCase{"UpOnTheFirstRowScrollsByOne", std::vector{End} + Repeat(Up, 19),
                                  81, 81, 19},
                      HundredCase{"UpOnTheFirstItemDoesNotWrap", {Up}, 1, 1, 6},
                      HundredCase{"DownOnTheLastItemDoesNotWrap", {End, Down}, 100, 82, 22},
                      HundredCase{"HomeAfterEnd", {End, Home}, 1, 1, 6}),
    CaseName{});

struct SearchCase {
    const char* name;
    int from;
    char typed;
    int current;
};
void PrintTo(const SearchCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class SearchTest : public KeysTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, FirstLetterFindsTheNextItem) {
    const SearchCase& c = GetParam();
    items = ItemsOf({"apple", "Banana", "cherry", "berry", "Date", "bark"});
    current = c.from;
    // No Home here: it would move the bar off the starting item. The letter is handled by the
    // opening call itself.
    host().Key(pc::keys::Char(static_cast<std::uint8_t>(c.typed)));
    Open(2, 2);
    EXPECT_EQ(current, c.current);
    // The key comes back in upper case whichever case was typed, and also when no item matches;
    // '7' has no upper case and stays as it is.
    EXPECT_EQ(key, std::string(1, static_cast<char>(std::toupper(c.typed))));
    EXPECT_EQ(BarRow(3, 8, 3), 2 + c.current);
}

// The search starts after the current item and goes round: 'b' finds item 2 from 1, item 4 from 2,
// and item 2 again from 6. The current item is reached last, so a sole match leaves the bar in
// place.
INSTANTIATE_TEST_SUITE_P(Letters, SearchTest,
                         ::testing::Values(SearchCase{"LowerFindsUpper", 1, 'b', 2},
                                           SearchCase{"NextAfterCurrent", 2, 'b', 4},
                                           SearchCase{"UpperFindsLower", 4, 'B', 6},
                                           SearchCase{"WrapsToTheFirst", 6, 'b', 2},
                                           SearchCase{"FromTheLastSearchesAll", 6, 'a', 1},
                                           SearchCase{"OnlyMatchIsCurrent", 3, 'c', 3},
                                           SearchCase{"NoMatchStays", 3, 'z', 3},
                                           SearchCase{"NonLetterWithoutMatch", 2, '7', 2}),
                         CaseName{});

TEST_F(KeysTest, SearchScrollsTheFoundItemIntoView) {
    items = NumberedItems(30);
    items[1] = "Alpha";
    items[28] = "Zebra";
    lastRow = 24;
    Drive(4, 1, {pc::keys::Char('z')});
    EXPECT_EQ(current, 28);
    // Nineteen rows are visible, so item 28 on the last row means that item 10 is now on the
    // first.
    EXPECT_EQ(TextAt(23, 3, 5), "Zebra");  // below the window: shown on the last row
    EXPECT_EQ(BarRow(5, 23, 2), 23);
    host().Key(pc::keys::Char('a'));
    Poll();
    EXPECT_EQ(current, 1);
    EXPECT_EQ(TextAt(5, 3, 5), "Alpha");  // above: shown on the first row
    EXPECT_EQ(BarRow(5, 23, 2), 5);
}

struct SeparatorCase {
    const char* name;
    std::vector<std::string> texts;
    int from;
    std::vector<Keystroke> keys;
    int current;
};
void PrintTo(const SeparatorCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class SeparatorTest : public KeysTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(SeparatorTest, UpAndDownSkipSeparators) {
    const SeparatorCase& c = GetParam();
    items = ItemsOf(c.texts);
    current = c.from;
    // Four texts just fit and the bar wraps; six do not, so the list scrolls and the bar stops at
    // the ends. The cases rely on this difference.
    lastRow = 6;  // from row 1: F = 2, at most 4 rows, so longer lists scroll
    for (const Keystroke& k : c.keys) host().Key(k);
    Open(1, 1);
    // One poll less than there are keys, because Open has handled the first; a Home in front would
    // discard the starting item.
    Poll(static_cast<int>(c.keys.size()) - 1);
    EXPECT_EQ(current, c.current);
    EXPECT_NE(items[static_cast<std::size_t>(current)][0], '\xC4');
}

// In WrapPastTrailing, Down from item 3 passes separator 4, wraps to separator 1, passes that too
// and lands on 2. In ScrollingUpStopsAtTheTop only a separator lies above item 2 and there is no
// wrapping, so the bar stays on 2.
INSTANTIATE_TEST_SUITE_P(
    Separators, SeparatorTest,
    ::testing::Values(
        SeparatorCase{"DownOverOne", {"One", "Two", "-", "Four"}, 2, {Down}, 4},
        SeparatorCase{"UpOverOne", {"One", "Two", "-", "Four"}, 4, {Up}, 2},
        SeparatorCase{"DownOverTwo", {"One", "-", "-", "Four"}, 1, {Down}, 4},
        SeparatorCase{"WrapPastTrailing", {"-", "Two", "Three", "-"}, 3, {Down}, 2},
        SeparatorCase{"WrapPastLeading", {"-", "Two", "Three", "-"}, 2, {Up}, 3},
        SeparatorCase{"ScrollingUpStopsAtTheTop", {"-", "B", "C", "D", "E", "F"}, 2, {Up}, 2},
        SeparatorCase{"ScrollingDownStopsAtTheEnd", {"A", "B", "C", "D", "E", "-"}, 5, {Down}, 5},
        SeparatorCase{"ScrollingDownOverOne", {"A", "B", "C", "D", "-", "F"}, 4, {Down}, 6}),
    CaseName{});

TEST_F(KeysTest, ModalRunReturnsEnterAndClosesTheWindow) {
    items = NumberedItems(10);
    const Screen before = Screen::Take(machine());
    host().Key(Home).Key(Down).Key(Down).Key(Enter);
    RunModal(3, 5);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(key, "\r");
    EXPECT_EQ(current, 3);
    EXPECT_TRUE(CursorShown());
    // Covers the whole screen, characters and attributes, so anything the window left behind or
    // put back in the wrong cell fails here.
    EXPECT_TRUE(SameScreen(before, Screen::Take(machine())));
}

TEST_F(KeysTest, OtherKeysComeBackUnhandled) {
    items = NumberedItems(10);
    host().Key(Home).Key(pc::keys::Space).Key(pc::keys::F(1)).Key(Esc);
    Open(3, 5);
    Poll();
    EXPECT_EQ(key, " ");
    EXPECT_EQ(mode, 3);
    Poll();
    // A function key comes back as a zero byte followed by its scan code, 59 for F1. ScanKey
    // builds that pair because a plain string literal would end at the zero byte.
    EXPECT_EQ(key, ScanKey(59));
    EXPECT_EQ(current, 1);
    Poll();
    EXPECT_EQ(key, "\x1b");
    // Esc ends the choice with mode 4, where keys that leave the choice open give 3. The window is
    // still on the screen; TearDown closes it.
    EXPECT_EQ(mode, 4);
}

TEST_F(KeysTest, ModeTwoShowsChangedTextsAndKeepsTheBar) {
    items = NumberedItems(10);
    Drive(3, 5, {Down});
    items[3] = "Changed";
    host().Idle(0.1);
    mode = 2;
    Call();
    EXPECT_EQ(mode, 3);
    // The new text is shorter than "Item 003", so the blanks after it show that the old last digit
    // was wiped, out to the full text width of 11.
    EXPECT_EQ(TextAt(6, 7, 11), "Changed    ");
    EXPECT_EQ(BarRow(4, 13, 6), 5);
    EXPECT_TRUE(AttributesAre({6, 7, 6, 17}, kTextAttr));
}

TEST_F(KeysTest, ModeFourOpensANewWindowOverWhatTheScreenShows) {
    items = NumberedItems(10);
    const Screen original = Screen::Take(machine());
    // One Enter for each window: each opening call polls once and must come back with mode 4.
    host().Key(Enter).Key(Enter);
    Open(3, 5);
    ASSERT_EQ(mode, 4);
    const Screen firstWindow = Screen::Take(machine());
    Locate(6, 40);
    Call();  // mode 4: a second window at (6, 40), saving the first one's image
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(TextAt(7, 42, 8), "Item 001");
    mode = 5;
    Call();
    // Closing uncovers what lay under the second window, and that includes the first one, still
    // drawn. Hence the screen equals firstWindow and not the original.
    EXPECT_TRUE(SameScreen(firstWindow, Screen::Take(machine())));
    EXPECT_FALSE(SameScreen(original, Screen::Take(machine())));
}

TEST_F(KeysTest, InvalidCurrentOnOpeningBecomesOne) {
    items = NumberedItems(10);
    current = 11;
    host().Idle(0.1);
    Open(3, 5);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(BarRow(4, 13, 6), 4);
}

TEST_F(KeysTest, LastRowZeroMeansTheScreensLastRowButOne) {
    items = NumberedItems(100);
    host().Idle(0.1);
    Open(1, 1);
    // The argument is written back: 25 screen rows less one give 24, the row of the frame's bottom
    // edge.
    EXPECT_EQ(lastRow, 24);
    EXPECT_EQ(CharAt(23, 14), kDownArrowChar);  // B = lastRow - 1
    // Character 200 is the lower left corner of a double-line frame in code page 437.
    EXPECT_EQ(CharAt(24, 1), 200);
}

TEST_F(KeysTest, AnEmptyListOpensNoWindow) {
    // ItemsOf adds the unused element 0, so the first real item is already empty and the list has
    // no entries.
    items = ItemsOf({"", ""});
    const Screen before = Screen::Take(machine());
    RunModal(3, 5);
    EXPECT_EQ(key, "\x1b");
    // No key is queued, so the modal call has to give up by itself, reporting Esc without once
    // waiting for input.
    EXPECT_EQ(host().Waits(), 0);
    EXPECT_TRUE(SameScreen(before, Screen::Take(machine())));
}

// Short windows that scroll: no division by a track length of zero, nothing out of range.
struct ShortCase {
    const char* name;
    int lastRow;  // from row 2: F = 3, V = lastRow - 3
    std::vector<Keystroke> keys;
    int current;
};
void PrintTo(const ShortCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class ShortWindowTest : public KeysTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortWindowTest, KeysStayWithinTheList) {
    const ShortCase& c = GetParam();
    items = NumberedItems(10);
    lastRow = c.lastRow;
    Drive(2, 2, c.keys);
    EXPECT_EQ(current, c.current);
    const int visible = c.lastRow - 3;
    const int bar = BarRow(3, 2 + visible, 3);
    // Stops the test here when no bar is found, since row 0 is off the screen and holds no item
    // number to read.
    ASSERT_NE(bar, 0);
    EXPECT_EQ(ItemShownOn(bar, 2), c.current);
    // The arrows take the first and last item rows. Three visible rows leave only row 4 for the
    // thumb; one or two leave no track, and ThumbRow then gives 0.
    const int thumb = visible == 3 ? 4 : 0;  // a track of one row, or none
    EXPECT_EQ(ThumbRow(3, 2 + visible, 15), thumb);
}

// A page is as long as the window: with one row two PgDn go 1, 2, 3, and with two rows PgDn, PgDn,
// PgUp go 1, 3, 5, 3.
INSTANTIATE_TEST_SUITE_P(Short, ShortWindowTest,
                         ::testing::Values(ShortCase{"OneRowDown", 4, {Down, Down}, 3},
                                           ShortCase{"OneRowEndUp", 4, {End, Up}, 9},
                                           ShortCase{"OneRowPgDn", 4, {PgDn, PgDn}, 3},
                                           ShortCase{"TwoRowsEnd", 5, {End}, 10},
                                           ShortCase{"TwoRowsPgDnPgUp", 5, {PgDn, PgDn, PgUp}, 3},
                                           ShortCase{"ThreeRowsEnd", 6, {End}, 10},
                                           ShortCase{"ThreeRowsDown", 6, Repeat(Down, 4), 5}),
                         CaseName{});

}  // namespace
}  // namespace qw::test
