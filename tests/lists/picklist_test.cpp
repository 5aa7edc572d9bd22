// The pick list: display forms, marking up to the limit, picks in ascending order and the
// entries given back.
#include "lists/PICKLIST.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "lists/pick_entries.hpp"
#include "tests/lists/list_test.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

using pc::keys::Down;
using pc::keys::Enter;
using pc::keys::Esc;
using pc::keys::Home;
using pc::keys::Space;
using pc::keys::Up;

// Character 251 is the check mark and 179 the vertical line in the PC's code page 437. Both lie
// above 127, hence the casts to char.
const std::string kMark(1, static_cast<char>(251));
const std::string kBar(1, static_cast<char>(179));

struct FormCase {
    const char* name;
    std::string entry;
    std::string form;
};
// Found by googletest through the parameter's namespace, so a failing case prints readably instead
// of as raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class DisplayFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(DisplayFormTest, EndsInAMarkPosition) {
    EXPECT_EQ(lists::DisplayForm(GetParam().entry), GetParam().form);
    EXPECT_FALSE(lists::IsMarked(GetParam().form));
}

// Up to two trailing blanks are cut and two put back, the last being the mark position: "JANE" and
// "JANE  " both give six characters. From three blanks on the entry counts as a fixed-width field
// and keeps its length, with the bar in the last place but one: "BOB" with five blanks stays eight
// long, bar seventh, mark position eighth.
INSTANTIATE_TEST_SUITE_P(
    Forms, DisplayFormTest,
    ::testing::Values(FormCase{"Bare", "JANE", "JANE  "}, FormCase{"OneBlank", "JANE ", "JANE  "},
                      FormCase{"TwoBlanks", "JANE  ", "JANE  "},
                      FormCase{"FixedWidth", "BOB     ", "BOB   " + kBar + " "},
                      FormCase{"ExactlyThreeBlanks", "AL   ", "AL " + kBar + " "},
                      FormCase{"InnerBlanksStay", "A B", "A B  "}),
    CaseName{});

// Thirty users; the list opens at (2, 30) as the main flow places it.
class PickListTest : public ListTest {
  protected:
    // Entries count from 1, so element 0 is a filler, and the empty string at the end closes the
    // list. The size of picks sets the limit: 21 elements, with element 0 unused, allow 20 marks.
    void SetUp() override {
        ListTest::SetUp();
        for (int i = 1; i <= 30; ++i) users.push_back("USER" + std::to_string(100 + i));
        users.emplace_back();
        picks.assign(21, 0);
    }
    // The border takes row 2, so entry n shows on row n + 2 while the list is not scrolled. The
    // list is modal: keys must be queued before this call, ending with one that closes it.
    void Run() {
        Locate(2, 30);
        PICKLIST(users, picks, count, kScheme);
    }
    // Home first: the highlighted entry is remembered from the previous list.
    void Script(const std::vector<pc::Keystroke>& keys) {
        host().Key(Home);
        for (const pc::Keystroke& k : keys) host().Key(k);
        host().Key(Esc);
    }
    // Valid only after Run has set count; the initial -1 would put the end of the range before its
    // start.
    std::vector<int> Picked() const {
        return std::vector<int>(picks.begin() + 1, picks.begin() + 1 + count);
    }

    std::vector<std::string> users{std::string()};
    std::vector<int> picks;
    // Starts at a value no run gives back, so a test expecting 0 proves that the list wrote it.
    int count = -1;
};

TEST_F(PickListTest, MarksInAnyOrderComeBackAscending) {
    Script({Down, Down, Down, Down, Down, Down, Enter,  // 7
            Home, Down, Space,                          // 2
            Down, Down, Down, Enter});                  // 5
    Run();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Picked(), (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(users[2], "USER102");
    EXPECT_EQ(users[5], "USER105");
    EXPECT_EQ(users[3], "USER103");
}

// A mark leaves the cursor in the mark's cell, so that the next mark there is the mark and
// one step back; a move puts it at the bar's first cell, where the next move's bytes begin.
TEST_F(PickListTest, TheCursorStandsInTheMarkUntilTheBarMoves) {
    auto cursorAt = [this](int row, int column) {
        host().Then([row, column](pc::Machine&) {
            EXPECT_EQ(CursorRow(), row);
            EXPECT_EQ(CursorColumn(), column);
        });
    };
    host().Key(Home);
    cursorAt(3, 31);
    host().Key(Space);
    cursorAt(3, 40);  // "USER101 " then the mark
    host().Key(Down);
    cursorAt(4, 31);
    host().Key(Up);
    cursorAt(3, 31);  // back on the marked entry by a move
    host().Key(Esc);
    Run();
    EXPECT_EQ(Picked(), (std::vector<int>{1}));
}

TEST_F(PickListTest, ASecondEnterRemovesTheMark) {
    Script({Enter, Enter});
    Run();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(users[1], "USER101");
}

TEST_F(PickListTest, TheLimitRefusesSilentlyUntilAMarkIsRemoved) {
    // Queued by hand, since Script would add Esc before the check in the middle. After twenty
    // rounds of Enter and Down the bar is on entry 21, and the next Enter is the one refused.
    host().Key(Home);
    for (int i = 1; i <= 20; ++i) host().Key(Enter).Key(Down);
    host().Key(Enter);
    host().Then([this](pc::Machine&) {
        // Entry 21 (row 23) stays unmarked: the limit of 20 is reached.
        EXPECT_EQ(TextAt(22, 32, 9), "USER120 " + kMark);
        EXPECT_EQ(TextAt(23, 32, 9), "USER121  ");
    });
    // Unmark entry 1, then entry 21 can be marked.
    host().Key(Home).Key(Enter);
    // From entry 1, twenty Downs lead to entry 21; the marks are then 2 to 21, again 20.
    for (int i = 1; i <= 20; ++i) host().Key(Down);
    host().Key(Enter).Key(Esc);
    Run();
    EXPECT_EQ(count, 20);
    std::vector<int> expected;
    for (int i = 2; i <= 21; ++i) expected.push_back(i);
    EXPECT_EQ(Picked(), expected);
    EXPECT_EQ(host().Beeps(), 0);
    EXPECT_TRUE(host().Tunes().empty());
}

TEST_F(PickListTest, EscWithNothingMarkedGivesEveryEntryBackTrimmed) {
    users = {"", "JANE", "BOB     ", "AL ", "EVERYONE", ""};
    host().Key(Esc);
    Run();
    EXPECT_EQ(count, 0);
    // An unmarked entry comes back as its display form without the mark position and trailing
    // blanks, so a fixed-width one keeps the bar it was given.
    EXPECT_EQ(users, (std::vector<std::string>{"", "JANE", "BOB   " + kBar, "AL", "EVERYONE", ""}));
}

TEST_F(PickListTest, MarkedEntriesShowTheCheckAndComeBackBare) {
    users = {"", "JANE", "BOB     ", "EVERYONE", ""};
    host().Key(Home).Key(Enter).Key(Down).Key(Space);
    // The window while it is open: width 10, the texts from column 32.
    host().Then([this](pc::Machine&) {
        // The check replaces the last character of the display form, the sixth for JANE and the
        // eighth for BOB, so no text moves when a mark is set.
        EXPECT_EQ(TextAt(3, 32, 8), "JANE " + kMark + "  ");
        EXPECT_EQ(TextAt(4, 32, 8), "BOB   " + kBar + kMark);
        EXPECT_EQ(TextAt(5, 32, 8), "EVERYONE");
    });
    host().Key(Esc);
    Run();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Picked(), (std::vector<int>{1, 2}));
    EXPECT_EQ(users[1], "JANE");
    // Being marked, this entry loses the bar as well as its padding, unlike the unmarked one in
    // the test before.
    EXPECT_EQ(users[2], "BOB");
    EXPECT_EQ(users[3], "EVERYONE");
}

TEST_F(PickListTest, EntriesNamedInPicksStartMarked) {
    // Four elements also lower the limit to three; the 0 at the end is a free place and marks
    // nothing.
    picks = {0, 2, 4, 0};
    host().Key(Esc);
    Run();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Picked(), (std::vector<int>{2, 4}));
    EXPECT_EQ(users[2], "USER102");
}

TEST_F(PickListTest, DoubleClickMarksAndTheRightButtonEnds) {
    // Row 5 holds entry 3. The two clicks on one cell make the double click, and button 2 closes
    // the list as Esc does, keeping the mark.
    host().Key(Home).Click(5, 35).Click(5, 35).Press(10, 35, 2);
    Run();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Picked(), std::vector<int>{3});
}

TEST_F(PickListTest, TheScreenComesBackAndTheCurrentEntryIsRemembered) {
    const Screen before = Screen::Take(machine());
    Script({Down, Down, Down});
    Run();
    EXPECT_TRUE(SameScreen(before, Screen::Take(machine())));
    // The next list opens on entry 4: Enter marks it.
    users.assign(1, "");
    for (int i = 1; i <= 30; ++i) users.push_back("USER" + std::to_string(100 + i));
    users.emplace_back();
    // No Home here, as it would move the bar to entry 1 and hide whether the position was
    // remembered.
    host().Key(Enter).Key(Esc);
    Run();
    EXPECT_EQ(Picked(), std::vector<int>{4});
}

TEST_F(PickListTest, TheNextRunOpensOnTheFirstEntryNotWhereThisRunLeftOff) {
    host().Key(Down).Key(Down).Key(Down).Key(Esc);  // no Home: this run's first list
    Run();
    Reinstall();  // a new machine: the next run of the program
    int present = 0;
    // The new machine needs its mouse set up again, as SetUp did for the first one.
    MouseReset(present);
    host().Key(Enter).Key(Esc);
    Run();
    EXPECT_EQ(Picked(), std::vector<int>{1});
}

TEST_F(PickListTest, AnEmptyListReturnsAtOnce) {
    users = {"", "", ""};
    const Screen before = Screen::Take(machine());
    Run();
    EXPECT_EQ(count, 0);
    // No key is queued, so the list must return without waiting for input.
    EXPECT_EQ(host().Waits(), 0);
    EXPECT_TRUE(SameScreen(before, Screen::Take(machine())));
}

TEST_F(PickListTest, EntriesPastTheFirstEmptyOneCannotBeMarked) {
    users = {"", "ANN", "", "LATE", ""};
    host().Key(Home).Key(Down).Key(Down).Key(Enter).Key(Up).Key(Up).Key(Esc);
    Run();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(users[3], "LATE");
    EXPECT_EQ(users[1], "ANN");
}

TEST_F(PickListTest, LimitZeroMarksNothing) {
    // Only the unused element 0 is left, which makes the limit zero.
    picks.assign(1, 0);
    Script({Enter});
    Run();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(users[1], "USER101");
}

}  // namespace
}  // namespace qw::test
