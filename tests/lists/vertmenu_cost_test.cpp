// What a key costs on the screen of a 100-item list: the frames before and after it,
// compared cell by cell (characters and attributes apart) and as the damage a host sends.
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine/display.hpp"
#include "tests/lists/list_test.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

using pc::keys::Down;

struct Cost {
    int chars = 0;             // cells whose character changed
    int attrs = 0;             // cells whose attribute changed
    int cells = 0;             // cells with either
    int damaged = 0;           // cells in the runs a host would send
    bool outsideText = false;  // a character changed outside the item texts
};

struct CostCase {
    const char* name;
    int downsBefore;  // from item 1
    pc::Keystroke key;
    int cells, chars, attrs;
};
void PrintTo(const CostCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class CostTest : public ListTest, public ::testing::WithParamInterface<CostCase> {
  protected:
    // 100 items from (4, 1) with lastRow 24: items on rows 5..23, texts in columns 3..13,
    // the scroll bar in column 14.
    Cost Measure(const CostCase& c) {
        items = NumberedItems(100);
        lastRow = 24;
        current = 1;
        for (int i = 0; i < c.downsBefore; ++i) host().Key(Down);
        host().Key(c.key);
        Open(4, 1);
        Poll(c.downsBefore - 1);
        pc::DisplayBuffer display;
        const pc::Frame before = pc::DisplayBuffer::Compose(machine());
        display.Commit(before);
        Poll();
        const pc::Frame after = pc::DisplayBuffer::Compose(machine());
        Cost cost;
        for (const pc::Damage& run : display.Diff(after)) cost.damaged += run.last - run.first + 1;
        for (int row = 1; row <= pc::kRows; ++row) {
            for (int column = 1; column <= pc::kColumns; ++column) {
                const bool ch = before.At(row, column).ch != after.At(row, column).ch;
                const bool attr = before.At(row, column).attr != after.At(row, column).attr;
                cost.chars += ch;
                cost.attrs += attr;
                cost.cells += ch || attr;
                const bool inText = row >= 5 && row <= 23 && column >= 3 && column <= 14;
                if (ch && !inText) cost.outsideText = true;
            }
        }
        return cost;
    }
};

TEST_P(CostTest, OnlyWhatChangedIsTouched) {
    const CostCase& c = GetParam();
    const Cost cost = Measure(c);
    RecordProperty("changedCells", cost.cells);
    EXPECT_EQ(cost.cells, c.cells);
    EXPECT_EQ(cost.chars, c.chars);
    EXPECT_EQ(cost.attrs, c.attrs);
    EXPECT_EQ(cost.damaged, cost.cells);
    EXPECT_FALSE(cost.outsideText);
}

// A bar move recolours two rows of W + 2 = 12 cells; the thumb, when it moves, two cells
// more; a scroll reprints the texts (21 digits differ between items 1-19 and 2-20) and
// leaves the attributes alone but for a moving thumb (PgDn from item 2: 38 digits differ
// between items 1-19 and 20-38, and the thumb moves from row 6 to row 9).
INSTANTIATE_TEST_SUITE_P(HundredItems, CostTest,
                         ::testing::Values(CostCase{"BarMove", 1, Down, 24, 0, 24},
                                           CostCase{"BarMoveWithThumb", 5, Down, 26, 2, 26},
                                           CostCase{"ScrollByOne", 19, Down, 21, 21, 0},
                                           CostCase{"PageDown", 1, pc::keys::PgDn, 40, 40, 2}),
                         CaseName{});

}  // namespace
}  // namespace qw::test
