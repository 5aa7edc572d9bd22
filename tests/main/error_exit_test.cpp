// The error handler's reports and the ways out of the program.
#include <ostream>

#include "console/errors.hpp"
#include "main/quillwire.hpp"
#include "pc/machine/keys.hpp"
#include "tests/support/headless_program.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

namespace keys = pc::keys;

// A failure arising while the program waits in the server box.
void FailWith(pc::HeadlessHost& host, int number) {
    // The throw happens later, inside the program's own wait for input, so the error unwinds
    // through the real call stack to the handler. The number is captured by value because this
    // function has returned by then.
    host.Then([number](pc::Machine&) { throw RuntimeError(number); });
}

// Text and attribute are both checked, since blanks left in a report's colour would pass a test of
// the characters alone. Callers leave out the rows that carry text.
void ExpectMessageRowsBlank(const Screen& screen, std::initializer_list<int> rows) {
    for (int row : rows) {
        EXPECT_EQ(screen.rows[row], std::string(80, ' ')) << "row " << row;
        EXPECT_EQ(screen.Attr(row, 1), 7) << "row " << row;
    }
}

// Call it after the program has ended: it captures whatever the host's screen holds at that
// moment. One column stands for the colour of each row.
void ExpectCleared(const pc::HeadlessHost& host) {
    Screen end = Capture(host);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(end.rows[row], std::string(80, ' ')) << "row " << row;
        EXPECT_EQ(end.Attr(row, 40), 7) << "row " << row;
    }
}

// The beep count is exact, and the message includes any blank at its end, as in "Overflow ... ".
struct KnownCase {
    int number;
    int beeps;
    std::string message;
};

// Shown in the test list instead of the bytes of the case.
void PrintTo(const KnownCase& c, std::ostream* os) {
    *os << "error " << c.number;
}

// ProgramTest already brings in the gtest base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring that base in a second time.
class KnownErrors : public ProgramTest, public ::testing::WithParamInterface<KnownCase> {};

// The steps before Run() are only queued. The snapshot stands between the failure and the Space,
// so it shows the report while it still waits for its key.
TEST_P(KnownErrors, ShowTheirMessageAfterTheirBeepsAndWaitForAKey) {
    const KnownCase& c = GetParam();
    Start();
    Screen report;
    PassStartUp();
    FailWith(*host, c.number);
    Snap(report);
    host->Key(keys::Space);
    EXPECT_EQ(Run(), 1);  // an error was reported

    // Start-up adds no beeps when the three environment settings are present, so the whole count
    // belongs to the error.
    EXPECT_EQ(host->Beeps(), c.beeps);
    EXPECT_TRUE(TextAt(report, 12, 5, c.message));
    EXPECT_EQ(report.Attr(12, 5), 4);
    EXPECT_TRUE(TextAt(report, 14, 5, "Returning to system ..."));
    // An attribute is foreground + 16 x background: 20 is 4 + 16 x 1, the foreground of the error
    // lines on background 1.
    EXPECT_EQ(report.Attr(14, 5), 20);
    EXPECT_TRUE(TextAt(report, 15, 5, "Hit any key to exit"));
    EXPECT_EQ(report.Attr(15, 5), 4);
    ExpectMessageRowsBlank(report, {11, 13, 16, 17, 18, 19, 20});
    EXPECT_TRUE(TextAt(report, 2, 2, " Quillwire "));  // the rest of the screen stays
    ExpectCleared(*host);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KnownErrors,
    ::testing::Values(KnownCase{5, 0, "Illegal function call"}, KnownCase{6, 0, "Overflow ... "},
                      KnownCase{7, 2, "Insufficient memory space"},
                      KnownCase{9, 2, "Subscript out of range"},
                      KnownCase{11, 2, "Division by zero"}, KnownCase{13, 1, "Type mismatch"},
                      KnownCase{14, 1, "Out of string space"},
                      KnownCase{24, 0, "DOS reports a device timeout."},
                      KnownCase{25, 1, "DOS reports a device fault."},
                      KnownCase{52, 1, "A 'bad file name or number' fault has occured"},
                      KnownCase{53, 0, "A 'file not found' fault has occured."},
                      KnownCase{54, 0, "A 'bad file mode' fault has occured."},
                      KnownCase{55, 0, "A 'file already open' error has occured."},
                      KnownCase{56, 0, "DOS error - FIELD statement active"},
                      KnownCase{57, 0, "DOS reports 'Device I/O error'"},
                      KnownCase{58, 0, "DOS reports 'file already exists'"},
                      KnownCase{59, 0, "DOS reports 'bad record length'"},
                      KnownCase{61, 3, "DOS reports 'disk full' "},
                      KnownCase{62, 0, "DOS reports 'input past end of file'"},
                      KnownCase{63, 0, "DOS reports 'bad record number'"},
                      KnownCase{64, 0, "The 'bad file name' error has occured"},
                      KnownCase{75, 0, "Bad path"}, KnownCase{76, 0, "Bad path"}),
    qw::test::CaseName{});

// A bare number is enough here, because the code is the only part of the general report that
// changes.
class UntrappedErrors : public ProgramTest, public ::testing::WithParamInterface<int> {};

// Two snapshots are needed because this report takes its key first and shows the leaving message
// afterwards, while a known error shows both together.
TEST_P(UntrappedErrors, GiveTheGeneralReportThenLeaveOrdinarily) {
    const int number = GetParam();
    Start();
    Screen report, leaving;
    PassStartUp();
    FailWith(*host, number);
    Snap(report);
    host->Key(keys::Space);
    Snap(leaving);
    EXPECT_EQ(Run(), 1);

    EXPECT_EQ(host->Beeps(), 0);
    EXPECT_TRUE(TextAt(report, 11, 5, "An untrapped error has occured. Please note the error"));
    EXPECT_TRUE(TextAt(report, 12, 5, "code, and report it to me. Hit any key to continue."));
    const std::string codeLine = "The error code is " + std::to_string(number);
    // The blank after the number ends it: for 1, a line reading "The error code is 12" must not
    // match.
    EXPECT_TRUE(TextAt(report, 14, 5, codeLine + " "));
    for (int row : {11, 12, 14}) EXPECT_EQ(report.Attr(row, 5), 4);
    // Eleven blanks cover the width of " Quillwire ", the title that a known error leaves
    // standing.
    EXPECT_TRUE(TextAt(report, 2, 2, std::string(11, ' ')));  // the console was cleared
    EXPECT_EQ(report.Attr(2, 2), 7);

    EXPECT_TRUE(TextAt(leaving, 14, 5, "Returning to system ..."));
    EXPECT_EQ(leaving.Attr(14, 5), 20);
    EXPECT_FALSE(leaving.Shows("An untrapped error"));  // rows 11 to 20 blanked
    ExpectCleared(*host);
}

// The numbers lie outside the known table: 1 below its first entry, 27, 70 and 71 in its gaps, and
// 200 above its last.
INSTANTIATE_TEST_SUITE_P(Numbers, UntrappedErrors, ::testing::Values(1, 27, 70, 71, 200),
                         qw::test::CaseName{});

using ProgramExitTest = ProgramTest;

// The clock is read in a step queued just before F10, so the time spent in start-up does not count
// towards the two seconds.
TEST_F(ProgramExitTest, F10LeavesAfterTwoSecondsOfReturningToSystem) {
    Start();
    Screen leaving;
    double pressedAt = 0;
    PassStartUp();
    host->Then([&](pc::Machine&) { pressedAt = host->Now(); });
    host->Key(keys::F(10));
    Snap(leaving);
    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(TextAt(leaving, 14, 5, "Returning to system ..."));
    EXPECT_EQ(leaving.Attr(14, 5), 20);
    ExpectMessageRowsBlank(leaving, {11, 12, 13, 15, 16, 20});
    EXPECT_NEAR(host->Now() - pressedAt, 2.0, 0.2);
    ExpectCleared(*host);
}

TEST_F(ProgramExitTest, EscInTheServerBoxLeavesTheSameWay) {
    Start();
    Screen leaving;
    PassStartUp();
    host->Key(keys::Esc);
    Snap(leaving);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(TextAt(leaving, 14, 5, "Returning to system ..."));
    ExpectCleared(*host);
}

TEST_F(ProgramExitTest, AFailureWhileReportingEndsAtOnce) {
    Start();
    PassStartUp();
    FailWith(*host, 62);
    // No key is queued between the failures, so this one strikes inside the report of 62. Were it
    // reported as well, row 12 would read "Illegal function call" instead of the first message.
    FailWith(*host, 5);  // while "Hit any key to exit" waits
    EXPECT_EQ(Run(), 1);
    // Ended without the key and without clearing the screen.
    EXPECT_EQ(host->Text(12, 5, 36), "DOS reports 'input past end of file'");
}

// QuillwireMain is called directly so that the exception can be seen leaving it. A handler that
// turned the request into a report and an exit status would fail here.
TEST_F(ProgramExitTest, StopRequestsPassThroughTheHandler) {
    Start();
    PassStartUp();
    host->Then([](pc::Machine&) { throw pc::StopRequested{15}; });
    EXPECT_THROW(QuillwireMain(), pc::StopRequested);
}

TEST_F(ProgramExitTest, StopRequestsPassThroughAnErrorReport) {
    Start();
    PassStartUp();
    // Error 70 has no entry in the known table, so the stop request arrives while the general
    // report waits for its key.
    FailWith(*host, 70);
    host->Then([](pc::Machine&) { throw pc::StopRequested{1}; });
    EXPECT_THROW(QuillwireMain(), pc::StopRequested);
}

}  // namespace
}  // namespace qw::test
