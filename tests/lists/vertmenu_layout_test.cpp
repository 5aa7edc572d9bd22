// The list window as drawn: frame, shadow, scroll bar, bar and thumb, and the screen put
// back on closing.
#include <gtest/gtest.h>

#include "tests/lists/list_test.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

using pc::keys::Enter;

class LayoutTest : public ListTest {};

// Ten items from (3, 5), width 10: rows 3..14 framed, R = 18, shadow to row 15.
TEST_F(LayoutTest, TenItemsFitWithoutScrollBar) {
    items = NumberedItems(10);
    const Screen before = Screen::Take(machine());
    host().Key(pc::keys::Down);
    Open(3, 5);

    EXPECT_EQ(mode, 3);
    EXPECT_EQ(TextAt(3, 5, 14), "\xC9" + std::string(12, '\xCD') + "\xBB");
    EXPECT_EQ(TextAt(14, 5, 14), "\xC8" + std::string(12, '\xCD') + "\xBC");
    EXPECT_TRUE(AttributesAre({3, 5, 3, 18}, kFrameAttr));
    EXPECT_TRUE(AttributesAre({14, 5, 14, 18}, kFrameAttr));
    for (int row = 4; row <= 13; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(TextAt(row, 5, 14), "\xBA " + NumberedItems(10)[row - 3] + "   \xBA");
        EXPECT_EQ(AttrAt(row, 5), kFrameAttr);
        EXPECT_EQ(AttrAt(row, 18), kFrameAttr);
    }
    // The bar covers columns L + 1 .. L + W + 2 of the current item's row (item 2).
    EXPECT_TRUE(AttributesAre({5, 6, 5, 17}, kBarAttr));
    EXPECT_TRUE(AttributesAre({4, 6, 4, 17}, kTextAttr));   // the bar left it
    EXPECT_TRUE(AttributesAre({6, 7, 13, 17}, kTextAttr));  // column L + 1: frame colour
    EXPECT_TRUE(AttributesAre({6, 6, 13, 6}, kFrameAttr));  // until the bar has passed
    // The cursor at the bar's first cell, where the next move's bytes begin.
    EXPECT_EQ(CursorRow(), 5);
    EXPECT_EQ(CursorColumn(), 6);

    // The shadow recolours only: the characters underneath stay.
    EXPECT_TRUE(AttributesAre({4, 19, 15, 20}, kShadowAttr));
    EXPECT_TRUE(AttributesAre({15, 7, 15, 20}, kShadowAttr));
    const Screen now = Screen::Take(machine());
    for (int row = 4; row <= 15; ++row) {
        for (int column = 19; column <= 20; ++column) {
            const auto i = static_cast<std::size_t>((row - 1) * pc::kColumns + column - 1);
            EXPECT_EQ(now.chars[i], before.chars[i]) << row << "," << column;
        }
    }
    // Nothing outside the window and its shadow is touched.
    for (const auto& [row, column] : {std::pair{3, 19}, {15, 5}, {15, 6}, {2, 5}, {16, 7}}) {
        const auto i = static_cast<std::size_t>((row - 1) * pc::kColumns + column - 1);
        EXPECT_EQ(now.chars[i], before.chars[i]) << row << "," << column;
        EXPECT_EQ(now.attrs[i], before.attrs[i]) << row << "," << column;
    }
}

// 100 items from (4, 1) with lastRow 24: F = 5, B = 23, V = 19, R = 14.
TEST_F(LayoutTest, AWindowLeftOpenWhenTheRunEndsGivesNothingBackInTheNext) {
    items = NumberedItems(10);
    host().Key(pc::keys::Down);
    Open(3, 5);
    ASSERT_EQ(mode, 3) << "open, polled";

    Reinstall();  // the next run, on a new machine with a screen of its own
    const Screen fresh = Screen::Take(machine());
    int close = menumode::Close;
    VERTMENU(items, current, width, lastRow, key, close, kScheme);
    EXPECT_TRUE(SameScreen(fresh, Screen::Take(machine())));
}

TEST_F(LayoutTest, HundredItemsScrollWithArrowsTrackAndThumb) {
    items = NumberedItems(100);
    lastRow = 24;
    host().Key(pc::keys::Home);
    Open(4, 1);

    EXPECT_EQ(TextAt(5, 3, 8), "Item 001");
    EXPECT_EQ(TextAt(23, 3, 8), "Item 019");
    EXPECT_EQ(TextAt(24, 1, 1), "\xC8");
    EXPECT_EQ(CharAt(5, 14), kUpArrowChar);
    EXPECT_EQ(CharAt(23, 14), kDownArrowChar);
    EXPECT_EQ(AttrAt(5, 14), kScrollAttr);
    EXPECT_EQ(AttrAt(23, 14), kScrollAttr);
    EXPECT_EQ(CharAt(6, 14), kThumbChar);  // current 1: 16 * 1 / 99 rounds down to 0
    EXPECT_EQ(AttrAt(6, 14), kFrameAttr);
    EXPECT_TRUE(CharactersAre({7, 14, 22, 14}, kTrackChar));
    EXPECT_TRUE(AttributesAre({7, 14, 22, 14}, kScrollAttr));
    EXPECT_TRUE(AttributesAre({5, 15, 24, 16}, kShadowAttr));
    EXPECT_TRUE(AttributesAre({25, 3, 25, 16}, kShadowAttr));
}

TEST_F(LayoutTest, MonochromeSchemeGivesTheScrollBarNormalVideo) {
    items = NumberedItems(40);
    host().Key(Enter);
    Locate(2, 2);
    const ColourScheme mono{1, 112, 112, 15, 7};
    VERTMENU(items, current, width, lastRow, key, mode, mono);
    EXPECT_EQ(AttrAt(3, 15), 7);    // the up arrow: 112 with its colours exchanged
    EXPECT_EQ(AttrAt(4, 15), 112);  // the thumb in the frame attribute
    EXPECT_TRUE(AttributesAre({3, 3, 3, 14}, 15));
}

TEST_F(LayoutTest, SeparatorsShowAsLinesOnEveryPage) {
    items = NumberedItems(40);
    items[3] = "-";
    items[30] = "-";
    host().Key(pc::keys::End);
    Open(1, 1);
    EXPECT_EQ(items[3], std::string(10, '\xC4'));
    EXPECT_EQ(items[30], std::string(10, '\xC4'));
    // F = 2, V = 22: End shows items 19..40, item 30 on row 13.
    EXPECT_EQ(TextAt(13, 3, 11), std::string(10, '\xC4') + " ");
}

struct RestoreCase {
    const char* name;
    int items;
    int row, column;
    int lastRow;
};
void PrintTo(const RestoreCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class RestoreTest : public ListTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, ClosingPutsBackEveryCell) {
    const RestoreCase& c = GetParam();
    items = NumberedItems(c.items);
    lastRow = c.lastRow;
    const Screen before = Screen::Take(machine());
    host().Key(pc::keys::End).Key(pc::keys::Up).Key(pc::keys::PgUp).Key(Enter);
    RunModal(c.row, c.column);
    EXPECT_EQ(key, "\r");
    EXPECT_TRUE(SameScreen(before, Screen::Take(machine())));
}

TEST_P(RestoreTest, ClosingAPolledWindowPutsBackEveryCell) {
    const RestoreCase& c = GetParam();
    items = NumberedItems(c.items);
    lastRow = c.lastRow;
    const Screen before = Screen::Take(machine());
    host().Key(pc::keys::End).Key(pc::keys::PgUp).Key(Enter);
    Open(c.row, c.column);
    Poll(2);
    EXPECT_EQ(mode, 4);  // Enter leaves the window on the screen ...
    EXPECT_FALSE(SameScreen(before, Screen::Take(machine())));
    mode = 5;
    Call();  // ... until it is closed
    EXPECT_EQ(mode, 5);
    EXPECT_TRUE(SameScreen(before, Screen::Take(machine())));
}

INSTANTIATE_TEST_SUITE_P(Windows, RestoreTest,
                         ::testing::Values(RestoreCase{"TenItems", 10, 3, 5, 0},
                                           RestoreCase{"HundredItems", 100, 4, 1, 24},
                                           RestoreCase{"RightEdgeShort", 30, 10, 65, 20},
                                           RestoreCase{"TopLeftFullHeight", 100, 1, 1, 0}),
                         CaseName{});

}  // namespace
}  // namespace qw::test
