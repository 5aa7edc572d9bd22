// What the user reads once the program has left and the terminal's own screen is back: the
// lines the send commands printed on standard output, or why the program ended on standard
// error, each printed there once.
#include <string>
#include <vector>

#include "tests/support/program_session.hpp"
#include "tests/support/user_listing.hpp"

namespace qw::test {
namespace {

std::string DoubleClick(int row, int column) {
    const std::string place = std::to_string(column) + ";" + std::to_string(row);
    const std::string click = "\x1b[<0;" + place + "M\x1b[<0;" + place + "m";
    return click + click;
}

class ExitReportSession : public ProgramSession {
  protected:
    void LaunchWithListing(const std::string& listing) {
        WriteFile(root / "listing", listing);
        environment["QW_TEST_USERLIST"] = (root / "listing").string();
        environment["QW_TEST_SEND_LOG"] = (root / "send.log").string();
        environment["QW_TEST_USERLIST_END_LOG"] = (root / "end.log").string();
        Launch();
    }

    // Through the server and message forms to the send answer.
    void SendAMessage() {
        ASSERT_TRUE(WaitForTextAt(5, 2, " What server to send message to (default = FS1) ? "));
        tmux().SendKeys({"Enter"});
        ASSERT_TRUE(WaitForTextAt(10, 5, " Do you wish to (E)dit or (A)ccept the server name? "));
        tmux().SendKeys({"A"});
        ASSERT_TRUE(WaitForTextAt(5, 2, " Enter the message you wish to send "));
        tmux().SendLiteral("Hi");
        ASSERT_TRUE(WaitForTextAt(10, 5, "Hi"));
        tmux().SendKeys({"Enter"});
        ASSERT_TRUE(WaitForTextAt(12, 5, " Do you wish to (E)dit or (S)end the message? "));
        tmux().SendKeys({"S"});
    }

    // The program has ended with the status and left the terminal as it found it; the main
    // screen holds exactly these lines from the top (standard output), and nothing else, and
    // standard error (a file here) errorLines. The list command was run once more at the
    // end, to end what the run's commands kept open.
    void ExpectReportAfterExit(const std::vector<std::string>& lines,
                               const std::vector<std::string>& errorLines = {}, int status = 0) {
        ASSERT_TRUE(WaitForEnd(3 * kDeadlineSeconds));
        EXPECT_EQ(ExitStatus(), status);
        const std::string ended = ReadFile(root / "end.log");
        EXPECT_EQ(ended.size(), 9U) << ended;  // the run's name: 8 hex digits and a line end
        EXPECT_EQ(TerminalLeftOver(), "");
        std::string errors;
        for (const std::string& line : errorLines) errors += line + "\n";
        EXPECT_EQ(ReadFile(root / "stderr"), errors);
        if (!lines.empty()) {
            ASSERT_TRUE(WaitForTextAt(static_cast<int>(lines.size()), 1, lines.back()));
        }
        const ShownScreen screen = Screen();
        for (int row = 1; row <= 25; ++row) {
            const std::size_t at = static_cast<std::size_t>(row - 1);
            const std::string expected = at < lines.size() ? lines[at] : "";
            EXPECT_EQ(TextAt(screen, row, 1, 80), expected + std::string(80 - expected.size(), ' '))
                << "row " << row << "; the screen:\n"
                << Dump(screen);
        }
    }
};

TEST_F(ExitReportSession, WhatEachSendPrinted) {
    LaunchWithListing(test::Listing({"ALICE", "BOB", "CAROL"}));
    SendAMessage();
    ASSERT_TRUE(WaitForTextAt(2, 30, " Select users who will receive message with "));
    tmux().SendBytes(DoubleClick(5, 5));
    ASSERT_TRUE(WaitForTextAt(5, 3, "ALICE        \u2502\u221A"));
    tmux().SendBytes(DoubleClick(7, 5));
    ASSERT_TRUE(WaitForTextAt(7, 3, "CAROL        \u2502\u221A"));
    tmux().SendKeys({"Escape"});
    EndPauseOnceShown("Sending message");
    EndPauseOnceShown("Message sent to FS1/CAROL.");
    ExpectReportAfterExit({"Message sent to FS1/ALICE.", "Message sent to FS1/CAROL."});
}

// A send that failed makes the exit status 1, after every recipient was tried.
TEST_F(ExitReportSession, AFailedSendEndsWithStatusOne) {
    environment["QW_TEST_SEND_FAIL"] = "FS1/ALICE";
    LaunchWithListing(test::Listing({"ALICE", "BOB"}));
    SendAMessage();
    ASSERT_TRUE(WaitForTextAt(2, 30, " Select users who will receive message with "));
    tmux().SendKeys({"Space", "Down", "Space", "Escape"});
    ExpectReportAfterExit({"Message not sent to FS1/ALICE.", "Message sent to FS1/BOB."}, {}, 1);
}

TEST_F(ExitReportSession, NoUsersSelected) {
    LaunchWithListing(test::Listing({"ALICE"}));
    SendAMessage();
    ASSERT_TRUE(WaitForTextAt(2, 30, " Select users who will receive message with "));
    tmux().SendKeys({"Escape"});
    ASSERT_TRUE(WaitForTextAt(20, 5, " No users selected ... exiting "));
    EndPauseOnceShown("No users selected");
    ExpectReportAfterExit({}, {"quillwire: No users selected"});
    EXPECT_EQ(ReadFile(root / "send.log"), "") << "nothing was sent";
}

// The error, then the list command's reason for it: what it said on standard error, which
// the screen never showed.
TEST_F(ExitReportSession, TheErrorTheProgramReportedAndTheCommandsReason) {
    environment["QW_TEST_USERLIST_NOTE"] = "userlist: hostb: login refused\n";
    LaunchWithListing("User Information for Server FS1\r\n");  // ends before the first user
    SendAMessage();
    ASSERT_TRUE(WaitForTextAt(12, 5, "DOS reports 'input past end of file'"));
    ASSERT_TRUE(WaitForTextAt(15, 5, "Hit any key to exit"));
    EXPECT_EQ(Dump(Screen()).find("login refused"), std::string::npos) << Dump(Screen());
    tmux().SendKeys({"x"});
    ExpectReportAfterExit(
        {}, {"quillwire: DOS reports 'input past end of file'", "userlist: hostb: login refused"},
        1);
}

// What the list command says on a good run is kept too, before the sends' lines.
TEST_F(ExitReportSession, TheListCommandsNoticesComeFirst) {
    environment["QW_TEST_USERLIST_NOTE"] = "userlist: a name cut to 15\n";
    LaunchWithListing(test::Listing({"ALICE"}));
    SendAMessage();
    ASSERT_TRUE(WaitForTextAt(2, 30, " Select users who will receive message with "));
    EXPECT_EQ(Dump(Screen()).find("cut to 15"), std::string::npos) << Dump(Screen());
    tmux().SendKeys({"Space", "Escape"});
    ExpectReportAfterExit({"Message sent to FS1/ALICE."}, {"userlist: a name cut to 15"});
}

}  // namespace
}  // namespace qw::test
