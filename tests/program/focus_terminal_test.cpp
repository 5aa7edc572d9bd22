// Where the terminal's cursor stands in each state of the program, as a screen reader finds
// it (shown where the program shows it, hidden elsewhere), and Ctrl-L there: after stray
// output the whole screen comes back cell for cell, the cursor with it, and nothing changes.
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/named_cases.hpp"
#include "tests/support/program_session.hpp"
#include "tests/support/user_listing.hpp"

namespace qw::test {
namespace {

// The blanks at both ends are part of what is matched on the screen, and they count in the cursor
// column that the case table works out from the string's size.
const std::string kServerQuestion = " Do you wish to (E)dit or (A)ccept the server name? ";
const std::string kMessageQuestion = " Do you wish to (E)dit or (S)end the message? ";

// Row 0 is no place on the terminal, as Cursor() counts from 1, so a default value stands for "no
// cursor found" here and for "work it out" in a FocusCase.
struct TerminalCursor {
    int row = 0;  // 1-based
    int column = 0;
    bool shown = false;
    friend bool operator==(const TerminalCursor&, const TerminalCursor&) = default;
};

std::ostream& operator<<(std::ostream& os, const TerminalCursor& c) {
    return os << "(" << c.row << ", " << c.column << (c.shown ? ", shown)" : ", hidden)");
}

// Colours and attributes count as well as characters, so a blank left red or reversed by stray
// output is a difference. The first differing cell ends the search.
bool SameCells(const ShownScreen& a, const ShownScreen& b) {
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            const ShownCell x = a.At(row, column);
            const ShownCell y = b.At(row, column);
            if (x.ch != y.ch || x.foreground != y.foreground || x.background != y.background ||
                x.bold != y.bold || x.underline != y.underline || x.blink != y.blink ||
                x.reverse != y.reverse)
                return false;
        }
    return true;
}

// The day CALENDAR marks, as it prints it (two places, blank first).
std::string TodaysDigits() {
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    gmtime_r(&now, &date);  // the program runs with TZ=UTC
    const std::string digits = std::to_string(date.tm_mday);
    return date.tm_mday < 10 ? " " + digits : digits;
}

// The helpers are public because the reach functions in the case table stand outside the class and
// drive the session through a FocusSession&.
class FocusSession : public ProgramSession {
  public:
    // The listing and the environment have to be in place before Launch(), which comes last for
    // that reason.
    void Start(const std::string& listing, bool withServer) {
        WriteFile(root / "listing", listing);
        environment["QW_TEST_USERLIST"] = (root / "listing").string();
        environment["QW_TEST_SEND_LOG"] = (root / "send.log").string();
        // Without S_SERVER the program stops at its "Cannot find S_SERVER" note, which is the
        // state the Note case looks at.
        if (!withServer) environment.erase("S_SERVER");
        Launch();
    }
    bool At(int row, int column, const std::string& text) {
        return WaitForTextAt(row, column, text);
    }
    // Keys takes tmux key names such as "Enter" or "C-l", Literal takes plain text to type, and
    // Bytes takes raw terminal input such as a mouse report.
    void Keys(const std::vector<std::string>& names) { tmux().SendKeys(names); }
    void Literal(const std::string& text) { tmux().SendLiteral(text); }
    void Bytes(const std::string& bytes) { tmux().SendBytes(bytes); }

    // Through the server form to the message form.
    bool ToMessageForm() {
        // Each step waits for its screen before the next key goes out; a key sent early would be
        // answered by the state before. Enter on the untouched field takes the default server.
        if (!At(5, 2, " What server to send message to (default = FS1) ? ")) return false;
        Keys({"Enter"});
        if (!At(10, 5, kServerQuestion)) return false;
        Keys({"A"});
        return At(5, 2, " Enter the message you wish to send ");
    }
    bool ToMessageQuestion() {
        if (!ToMessageForm()) return false;
        Literal("Hi");
        // Waiting for the typed text to appear makes sure that Enter comes after it and ends a
        // field that is not empty.
        if (!At(10, 5, "Hi")) return false;
        Keys({"Enter"});
        return At(12, 5, kMessageQuestion);
    }

    // tmux counts rows and columns from 0 and gives the flag as 1 for a visible cursor. A reply of
    // "9 4 1" thus becomes row 10, column 5, shown.
    TerminalCursor Cursor() {
        const std::string place = tmux().Format("#{cursor_y} #{cursor_x} #{cursor_flag}");
        TerminalCursor cursor;
        int shown = 0;
        // A short or unreadable reply may have filled some of the fields already, so a fresh value
        // with row 0 goes back instead of the half-read one.
        if (std::sscanf(place.c_str(), "%d %d %d", &cursor.row, &cursor.column, &shown) != 3)
            return {};
        ++cursor.row;
        ++cursor.column;
        cursor.shown = shown != 0;
        return cursor;
    }
    // The cursor may arrive later than the text a reach function waited for, so its place is
    // polled until the deadline and not read once.
    bool WaitForCursor(const TerminalCursor& wanted) {
        return qw::test::Eventually([&] { return Cursor() == wanted; }, kDeadlineSeconds);
    }

    // Bytes another program writes to the same terminal, as a message that lands does.
    void WriteStray() {
        // Writing straight to the pane's tty changes the terminal behind the program's back. The
        // text starts at row 3, column 3, in yellow on red, goes on in reverse at the start of row
        // 4, and ends with "more" on row 20, which leaves the cursor at column 5 there. So both
        // cells and cursor are disturbed. The temporary stream closes at the end of the statement,
        // which flushes the bytes.
        std::ofstream(tmux().Format("#{pane_tty}"), std::ios::binary)
            << "\x1b[3;3H\x1b[41;33mSTRAY\r\n\x1b[7m stray bytes \x1b[0m\x1b[20;1Hmore";
    }
};

struct FocusCase {
    const char* name;
    bool withServer;
    std::string listing;
    // It is called right after Launch(), so it does its own waiting. False means that a screen on
    // the way never came, and the test then fails with a dump of the screen.
    std::function<bool(FocusSession&)> reach;  // from the start into the state
    TerminalCursor cursor;                     // row 0: on the day the calendar marks
};
// GoogleTest finds this by its name and prints the case's name with it, where it would otherwise
// dump the bytes of the struct.
void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << c.name;
}

class CursorFollowsFocus : public FocusSession, public ::testing::WithParamInterface<FocusCase> {
  protected:
    // A fixed place from the table is returned as it stands. The calendar's place changes with the
    // date, so there the cursor's present place is taken and checked, and row 0 comes back if it
    // fails the check; callers must test for that before they wait.
    TerminalCursor Expected() {
        if (GetParam().cursor.row != 0) return GetParam().cursor;
        // The marked day: somewhere in the month's rows, on the day's digits.
        const TerminalCursor at = Cursor();
        const std::string digits = TextAt(Screen(), at.row, at.column, 2);
        // A month can spread over six weeks, hence six rows. Comparing two places with the leading
        // blank keeps the 7th apart from the 17th: on the 7th the text must be " 7", while a
        // cursor on the second digit of 17 would read "7" and whatever follows.
        if (at.row >= 8 && at.row <= 13 && !at.shown && digits == TodaysDigits()) return at;
        return {};
    }
};

TEST_P(CursorFollowsFocus, StandsWhereAScreenReaderShouldRead) {
    Start(GetParam().listing, GetParam().withServer);
    ASSERT_TRUE(GetParam().reach(*this)) << Dump(Screen());
    const TerminalCursor wanted = Expected();
    // Checked before the wait, so that a cursor off the marked day is reported with its place at
    // once and not as a timeout on row 0.
    ASSERT_NE(wanted.row, 0) << "the cursor is at " << Cursor() << ":\n" << Dump(Screen());
    ASSERT_TRUE(WaitForCursor(wanted)) << "wanted " << wanted << ", at " << Cursor() << ":\n"
                                       << Dump(Screen());
}

TEST_P(CursorFollowsFocus, CtrlLDrawsTheWholeScreenAgainAndChangesNothing) {
    Start(GetParam().listing, GetParam().withServer);
    ASSERT_TRUE(GetParam().reach(*this)) << Dump(Screen());
    const TerminalCursor wanted = Expected();
    ASSERT_NE(wanted.row, 0) << Dump(Screen());
    ASSERT_TRUE(WaitForCursor(wanted));
    // Taken only once the cursor has settled, since this picture is the measure for everything
    // after Ctrl-L.
    const ShownScreen before = Screen();
    WriteStray();
    // The stray bytes must be seen first. Otherwise the comparison after Ctrl-L could pass on the
    // old screen before they had landed, and prove nothing.
    ASSERT_TRUE(qw::test::Eventually([&] { return !SameCells(before, Screen()); }))
        << "the stray bytes never showed";
    Keys({"C-l"});
    EXPECT_TRUE(qw::test::Eventually([&] { return SameCells(before, Screen()); }))
        << "before:\n"
        << Dump(before) << "after:\n"
        << Dump(Screen());
    EXPECT_TRUE(WaitForCursor(wanted)) << "at " << Cursor();
    // Ctrl-L was no key of the program's: the state is the one before, still answering.
    EXPECT_TRUE(SameCells(before, Screen()));
}

// Two users, so that the list has a second row for Down and the wheel to move to.
const std::string kAlice = test::Listing({"ALICE", "BOB"});

INSTANTIATE_TEST_SUITE_P(
    States, CursorFollowsFocus,
    ::testing::Values(FocusCase{"Note",
                                false,
                                kAlice,
                                [](FocusSession& s) {
                                    return s.At(14, 5, "Cannot find S_SERVER environment string");
                                },
                                {14, 5, true}},
                      FocusCase{"ServerForm",
                                true,
                                kAlice,
                                [](FocusSession& s) {
                                    // The prompt on row 5 shows that the form is up; the cursor is
                                    // expected in the entry field, at row 8, column 5.
                                    return s.At(
                                        5, 2, " What server to send message to (default = FS1) ? ");
                                },
                                {8, 5, true}},
                      FocusCase{"ServerQuestion",
                                true,
                                kAlice,
                                [](FocusSession& s) {
                                    if (!s.At(5, 2, " What server")) return false;
                                    s.Keys({"Enter"});
                                    // The question is 52 characters long and starts at column 5,
                                    // so it ends at 5 + 52 - 1 = 56. The hidden cursor is expected
                                    // there, on the closing blank.
                                    return s.At(10, 5, kServerQuestion);
                                },
                                {10, 5 + static_cast<int>(kServerQuestion.size()) - 1, false}},
                      FocusCase{"MessageForm",
                                true,
                                kAlice,
                                [](FocusSession& s) { return s.ToMessageForm(); },
                                {10, 5, true}},
                      FocusCase{"MessageQuestion",
                                true,
                                kAlice,
                                [](FocusSession& s) { return s.ToMessageQuestion(); },
                                {12, 5 + static_cast<int>(kMessageQuestion.size()) - 1, false}},
                      FocusCase{"ListFirstItem",
                                true,
                                kAlice,
                                [](FocusSession& s) {
                                    if (!s.ToMessageQuestion()) return false;
                                    s.Keys({"S"});
                                    // The name starts at column 3, and the cursor is expected one
                                    // column to its left.
                                    return s.At(5, 3, "ALICE");
                                },
                                {5, 2, false}},
                      FocusCase{"ListItemMovedTo",
                                true,
                                kAlice,
                                [](FocusSession& s) {
                                    if (!s.ToMessageQuestion()) return false;
                                    s.Keys({"S"});
                                    if (!s.At(5, 3, "ALICE")) return false;
                                    s.Keys({"Down"});
                                    // Nothing is waited for after Down; the test's own
                                    // WaitForCursor sees the cursor reach row 6.
                                    return true;
                                },
                                {6, 2, false}},
                      FocusCase{"ListItemMarked",
                                true,
                                kAlice,
                                [](FocusSession& s) {
                                    if (!s.ToMessageQuestion()) return false;
                                    s.Keys({"S"});
                                    if (!s.At(5, 3, "ALICE")) return false;
                                    s.Keys({"Space"});
                                    // Once the item is marked, the cursor is expected on the mark
                                    // itself at column 17, no longer at column 2.
                                    return s.At(5, 17, "\u221a");
                                },
                                {5, 17, false}},
                      FocusCase{"ListWheelTurnedDown",
                                true,
                                kAlice,
                                [](FocusSession& s) {
                                    if (!s.ToMessageQuestion()) return false;
                                    s.Keys({"S"});
                                    if (!s.At(5, 3, "ALICE")) return false;
                                    // An SGR mouse report: button 65 is the wheel turned down, at
                                    // column 40, row 12. That lies away from the names, yet the
                                    // cursor must go from row 5 to row 6 as it does for Down.
                                    s.Bytes(
                                        "\x1b[<65;40;12M");  // the wheel, anywhere on the screen
                                    return true;
                                },
                                {6, 2, false}},
                      FocusCase{"Calculator",
                                true,
                                kAlice,
                                [](FocusSession& s) {
                                    if (!s.At(5, 2, " What server")) return false;
                                    s.Keys({"F3"});
                                    // The double-line corner shows that the calculator's box has
                                    // been drawn over the form.
                                    return s.At(4, 55, "\u2554");
                                },
                                {6, 60, true}},
                      FocusCase{"Calendar",
                                true,
                                kAlice,
                                [](FocusSession& s) {
                                    if (!s.At(5, 2, " What server")) return false;
                                    s.Keys({"F5"});
                                    // Only the box's corner is waited for. The row 0 below makes
                                    // Expected() look for the day.
                                    return s.At(3, 52, "\u2554");
                                },
                                {0, 0, false}},
                      FocusCase{"Help",
                                true,
                                kAlice,
                                [](FocusSession& s) {
                                    if (!s.At(5, 2, " What server")) return false;
                                    s.Keys({"F1"});
                                    // The text waited for begins at the very cell where the hidden
                                    // cursor is expected.
                                    return s.At(4, 8, "This program is a front end");
                                },
                                {4, 8, false}},
                      FocusCase{"ErrorReport",
                                true,
                                "User Information for Server FS1\r\n",
                                [](FocusSession& s) {
                                    // The listing has a heading but no users, so sending leads to
                                    // the error report and not to the list.
                                    if (!s.ToMessageQuestion()) return false;
                                    s.Keys({"S"});
                                    // The wait is for the line on row 15, while the cursor is
                                    // expected higher up, at row 12.
                                    return s.At(15, 5, "Hit any key to exit");
                                },
                                {12, 5, false}}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
