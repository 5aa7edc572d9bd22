// Choosing the recipients and sending: the pick list, its limits and refusals, the framed
// message and one send command per recipient with its exact argument vector.
#include <filesystem>

#include "pc/machine/keys.hpp"
#include "tests/support/headless_program.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;
namespace keys = pc::keys;

// Drives the program with scripted keys and mouse events from start-up to the send commands, then
// compares captured screens and recorded argument vectors with what is expected. A test sets its
// listing before Start(), lines up the steps on the host, and only after Run() reads the screens,
// calls and beeps, because the steps fill in local variables by reference. Choose() turns entry
// numbers into key presses and SendTo() builds the vector expected for one recipient. The cases
// cover the limit on marks, the clash between users and the group, an empty choice, and text that
// a shell would interpret.
const std::string kMessage = "Hello\xFFworld";  // "Hello world" as sent

using Args = std::vector<std::string>;

class SelectionTest : public ProgramTest {
  protected:
    // Marks the entries (ascending, 1-based) with Enter, then Esc ends the list.
    void Choose(std::initializer_list<int> entries) {
        // Home puts the bar on entry 1, which makes the count below right wherever the bar was.
        host->Key(keys::Home);
        int current = 1;
        for (int entry : entries) {
            // The position carries over from one entry to the next: {1, 4} gives Enter, three
            // Downs, Enter. Enter must leave the bar in place for this to work, and a smaller
            // number after a larger one would get no Down and hit the current entry again.
            for (; current < entry; ++current) host->Key(keys::Down);
            host->Key(keys::Enter);
        }
        host->Key(keys::Esc);
    }
    // Three separate arguments, with the server name in front of the recipient: BOB becomes
    // "FS1/BOB". The message is one argument, its blank already replaced by \xFF.
    Args SendTo(const std::string& recipient) { return {"SEND", kMessage, "FS1/" + recipient}; }
};

struct LineEnds {
    std::string name;
    std::string lineEnd;
};

// Shown in the test list instead of the bytes of the case.
void PrintTo(const LineEnds& c, std::ostream* os) {
    *os << c.name;
}

class ThreeUsers : public SelectionTest, public ::testing::WithParamInterface<LineEnds> {};

TEST_P(ThreeUsers, OfferThemWithEveryoneAndSendToTheOneChosen) {
    SetListing(Listing({"ALICE", "BOB", "CAROL"}, GetParam().lineEnd));
    Start();
    Screen list, frame, sent;
    fs::path cwdDuringList;
    // Both start at the opposite of what is expected below, so a step that never ran fails the
    // test.
    bool pointerInList = false, pointerAtFrame = true;
    ReachSelection();
    Snap(list);
    // Looks at the program's state while the list is up, which can't be seen once Run() has
    // returned.
    host->Then([&](pc::Machine& machine) {
        cwdDuringList = fs::current_path();
        pointerInList = machine.mouse.PointerVisible();
    });
    Choose({2});
    Snap(frame);
    host->Then([&](pc::Machine& machine) { pointerAtFrame = machine.mouse.PointerVisible(); });
    // No key is queued here: after a little over four seconds the sending screen must have given
    // way to the confirmation by itself.
    host->Idle(4.2);
    Snap(sent);
    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(TextAt(list, 2, 30, " Select users who will receive message with "));
    EXPECT_TRUE(TextAt(list, 3, 30, " ENTER or SPACEBAR keys, and/or mouse. "));
    // Three users plus EVERYONE make four entries, and the limit follows that number until it
    // reaches twenty.
    EXPECT_TRUE(TextAt(list, 5, 30, " Choose up to  4 users. "));
    EXPECT_TRUE(TextAt(list, 7, 30, "Press [ESC] when done."));
    EXPECT_EQ(list.Attr(5, 30), 3);
    EXPECT_EQ(list.rows[4][0], '\xC9');  // the window opens at row 4, column 1
    EXPECT_TRUE(TextAt(list, 5, 3, "ALICE"));
    EXPECT_TRUE(TextAt(list, 6, 3, "BOB"));
    EXPECT_TRUE(TextAt(list, 7, 3, "CAROL"));
    EXPECT_TRUE(TextAt(list, 8, 3, "EVERYONE"));
    EXPECT_EQ(list.Attr(20, 40), 7);  // the selection screen is not coloured
    EXPECT_TRUE(pointerInList);
    EXPECT_FALSE(pointerAtFrame);
    // The list command ran in filesDir, as checked below, yet the program must be back in its own
    // directory before the user chooses.
    EXPECT_EQ(cwdDuringList, workDir);

    // A row is indexed by its screen number, but the characters in it count from 0, so index 17 is
    // column 18, the one Attr(5, 18) reads. One corner, 53 line characters and another corner make
    // 55, which puts the right side at index 71.
    EXPECT_EQ(frame.rows[5].substr(17, 55), "\xDA" + std::string(53, '\xC4') + "\xBF");
    EXPECT_EQ(frame.rows[9].substr(17, 55), "\xC0" + std::string(53, '\xC4') + "\xD9");
    EXPECT_EQ(frame.rows[7][17], '\xB3');
    EXPECT_EQ(frame.rows[7][71], '\xB3');
    EXPECT_EQ(frame.Attr(5, 18), 8);
    EXPECT_TRUE(TextAt(frame, 6, 20, "Current message reads  :"));
    EXPECT_TRUE(TextAt(frame, 8, 20, kMessage));
    EXPECT_EQ(frame.Attr(8, 20), 3);
    EXPECT_TRUE(TextAt(frame, 12, 20, "Sending message ..."));
    EXPECT_EQ(frame.Attr(1, 1), 30);  // on the freshly drawn main screen

    EXPECT_TRUE(TextAt(sent, 1, 1, "Message sent to FS1/BOB."));
    EXPECT_EQ(SendCalls(), std::vector<Args>{SendTo("BOB")});
    auto listings = ListingCalls();
    // Stops the test here if the number of calls is wrong, since the lines below index the first
    // one.
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].argumentCount, 0);
    EXPECT_EQ(listings[0].directory, filesDir);
    EXPECT_EQ(listings[0].output, filesDir / "usertemp.1");
    // The temporary file was made for the list command and must be gone after the run.
    EXPECT_FALSE(fs::exists(filesDir / "usertemp.1"));
    EXPECT_EQ(Capture(*host).rows[1], std::string(80, ' '));  // cleared at the end
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ThreeUsers,
                         ::testing::Values(LineEnds{"CrLf", "\r\n"}, LineEnds{"Lf", "\n"}),
                         CaseName{});

TEST_F(SelectionTest, TwentyFiveUsersAllowTwentyMarks) {
    SetListing(Listing(NumberedUsers(25)));
    Start();
    Screen list;
    ReachSelection();
    Snap(list);
    host->Key(keys::Home);
    // Tries to mark 21 of the 26 entries. The twenty-first Enter must have no effect: it neither
    // adds USER021 nor pushes out an earlier mark, so exactly the first twenty are sent to, in
    // list order.
    for (int i = 0; i < 21; ++i) host->Key(keys::Enter).Key(keys::Down);
    host->Key(keys::Esc);
    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(TextAt(list, 5, 30, " Choose up to  20 users. "));
    std::vector<Args> expected;
    for (const std::string& name : NumberedUsers(20)) expected.push_back(SendTo(name));
    EXPECT_EQ(SendCalls(), expected);
}

struct ManyUsersCase {
    std::string name;
    int users;
    bool upFromTheEnd;  // the last user rather than EVERYONE, the last entry
    std::string recipient;
};

// Shown in the test list instead of the whole case.
void PrintTo(const ManyUsersCase& c, std::ostream* os) {
    PrintCase(c, os);
}

class ManyUsers : public SelectionTest, public ::testing::WithParamInterface<ManyUsersCase> {};

// However many are logged in, every one is offered, the list scrolls to the end, marks stay
// limited to twenty and the one chosen is sent to.
TEST_P(ManyUsers, AreAllOfferedBeforeEveryoneAndTheLastEntriesAreSentTo) {
    const ManyUsersCase& c = GetParam();
    SetListing(Listing(NumberedUsers(c.users)));
    Start();
    Screen atTheEnd;
    ReachSelection();
    // End lands on EVERYONE, which follows the users, so one Up from there is the last user: with
    // 100 users, entry 101 and then entry 100, USER100.
    host->Key(keys::End);
    if (c.upFromTheEnd) host->Key(keys::Up);
    Snap(atTheEnd);
    host->Key(keys::Enter).Key(keys::Esc);
    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(TextAt(atTheEnd, 5, 30, " Choose up to  20 users. "));
    EXPECT_TRUE(atTheEnd.Shows("EVERYONE"));
    EXPECT_TRUE(atTheEnd.Shows(NumberedUsers(c.users).back()));
    EXPECT_FALSE(atTheEnd.Shows("USER001"));  // scrolled
    EXPECT_EQ(SendCalls(), std::vector<Args>{SendTo(c.recipient)});
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ManyUsers,
    ::testing::Values(ManyUsersCase{"HundredLastUser", 100, true, "USER100"},
                      ManyUsersCase{"ThousandLastUser", 1000, true, "USER1000"},
                      ManyUsersCase{"ThousandEveryone", 1000, false, "EVERYONE"}),
    CaseName{});

TEST_F(SelectionTest, EveryoneAloneGivesOneCommandToTheGroup) {
    Start();
    ReachSelection();
    // No listing is set, so the default one with three users applies and EVERYONE is entry 4.
    Choose({4});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(SendCalls(), std::vector<Args>{SendTo("EVERYONE")});
}

TEST_F(SelectionTest, EveryoneWithAUserIsRefusedAndTheListStartsAfresh) {
    Start();
    Screen warning, again;
    ReachSelection();
    // Marks the first user and EVERYONE together, the combination that must be refused.
    Choose({1, 4});
    Snap(warning);
    // Lets the warning run out without a key, after which the list must be back with no marks.
    host->Idle(4.2);
    Snap(again);
    Choose({3});
    EXPECT_EQ(Run(), 0);

    const std::string text = " Do not select both individual users and the group EVERYONE! ";
    EXPECT_TRUE(TextAt(warning, 20, 5, text));
    EXPECT_EQ(warning.Attr(20, 5), 4);
    EXPECT_TRUE(TextAt(warning, 2, 2, " Quillwire "));  // on the freshly drawn main screen
    EXPECT_EQ(warning.Attr(1, 1), 30);
    EXPECT_EQ(host->Beeps(), 1);
    EXPECT_TRUE(TextAt(again, 5, 30, " Choose up to  4 users. "));
    EXPECT_FALSE(again.Shows("\xFB"));  // nothing marked
    // Only the second choice counts; nothing may have been sent for the refused one.
    EXPECT_EQ(SendCalls(), std::vector<Args>{SendTo("CAROL")});
}

TEST_F(SelectionTest, EscAtOnceEndsWithoutSendingOrClearing) {
    Start();
    ReachSelection();
    host->Key(keys::Esc);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(host->Text(20, 5, 31), " No users selected ... exiting ");
    EXPECT_EQ(host->Attr(20, 5), 4);
    // The list screen's text is still there at the end, which shows that the notice was written
    // over it without clearing.
    EXPECT_EQ(host->Text(7, 30, 22), "Press [ESC] when done.");
    EXPECT_EQ(host->Beeps(), 1);
    EXPECT_TRUE(SendCalls().empty());
}

TEST_F(SelectionTest, ADoubleClickMarksAndTheRightButtonEnds) {
    Start();
    ReachSelection();
    // Row 6 is BOB's line, so the two clicks there mark BOB. Button 2 is then pressed and released
    // at row 10, below the entries, and ends the list as Esc would.
    host->Key(keys::Home).Click(6, 5).Click(6, 5).Press(10, 60, 2).Release(10, 60, 2);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(SendCalls(), std::vector<Args>{SendTo("BOB")});
}

TEST_F(SelectionTest, OneUserLineLimitsToTwo) {
    SetListing(Listing({"ALICE"}));
    Start();
    Screen list;
    ReachSelection();
    Snap(list);
    Choose({1});
    EXPECT_EQ(Run(), 0);
    // One user plus EVERYONE: the limit is 2 and EVERYONE moves up to row 6.
    EXPECT_TRUE(TextAt(list, 5, 30, " Choose up to  2 users. "));
    EXPECT_TRUE(TextAt(list, 6, 3, "EVERYONE"));
    EXPECT_EQ(SendCalls(), std::vector<Args>{SendTo("ALICE")});
}

TEST_F(SelectionTest, ABlankLastLineEndsTheListBeforeEveryone) {
    // The extra line end reads as one more, empty name after CAROL. The list stops at that name,
    // so EVERYONE is not offered and End lands on CAROL.
    SetListing(Listing({"ALICE", "BOB", "CAROL"}) + "\r\n");
    Start();
    Screen list;
    ReachSelection();
    Snap(list);
    host->Key(keys::End).Key(keys::Enter).Key(keys::Esc);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(list.Shows("EVERYONE"));
    EXPECT_EQ(list.rows[8][0], '\xC8');  // the bottom frame right after CAROL
    EXPECT_EQ(SendCalls(), std::vector<Args>{SendTo("CAROL")});
}

TEST_F(SelectionTest, AMissingSendCommandIsReportedAndTheRunGoesOn) {
    RemoveCommand("SEND");
    Start();
    Screen sent;
    ReachSelection();
    Choose({1});
    host->Idle(4.2);
    Snap(sent);
    // A failed send doesn't stop the run, but the exit status must still tell that nothing went
    // out.
    EXPECT_EQ(Run(), 1);  // nothing was sent
    EXPECT_TRUE(TextAt(sent, 1, 1, "Bad command or file name"));
}

// Nothing in a message or a login name is interpreted: no shell ever sees them.
TEST_F(SelectionTest, HostileTextIsDeliveredAsTextAndRunsNothing) {
    const std::string message = "\";touch X1;\" $(touch X2) `touch X3` >X4";
    // These names fit the fifteen characters kept of a login name (the longest has 13), so they
    // reach the command uncut.
    SetListing(Listing({"$(touch X5)", "`touch X6`", "a;touch X7>X8"}));
    Start();
    ReachSelection(message);
    Choose({1, 2, 3});
    EXPECT_EQ(Run(), 0);

    std::string sentText = message;
    // Only the blanks of the message become \xFF; those inside a recipient's name stay ordinary
    // blanks, as the vectors below show.
    for (char& c : sentText)
        if (c == ' ') c = '\xFF';
    EXPECT_EQ(SendCalls(), (std::vector<Args>{{"SEND", sentText, "FS1/$(touch X5)"},
                                              {"SEND", sentText, "FS1/`touch X6`"},
                                              {"SEND", sentText, "FS1/a;touch X7>X8"}}));
    // A touch or redirection run by a shell would leave its file in whatever directory was
    // current, so the scratch directories are searched for all eight names.
    for (const char* name : {"X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8"})
        for (const fs::path& dir : {root, workDir, filesDir, binDir})
            EXPECT_FALSE(fs::exists(dir / name)) << (dir / name);
}

}  // namespace
}  // namespace qw::test
