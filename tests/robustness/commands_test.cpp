// The network commands missing from the PATH, hanging, or writing megabytes: the program
// says so in its own words, or goes on, and always leaves the terminal as it found it.
#include <signal.h>

#include <string>

#include "tests/robustness/terminal_program.hpp"

namespace qw::test {

namespace {

constexpr const char* kBadCommand = "Bad command or file name";

class Commands : public TerminalProgramTest {};

TEST_F(Commands, ListCommandMissingReportsItThenTheShortList) {
    RemoveCommand("userlist");
    Launch();
    ASSERT_TRUE(Reach(Stage::ErrorExit));
    EXPECT_TRUE(WaitForText(kBadCommand));
    EXPECT_TRUE(WaitForText("DOS reports 'input past end of file'"));
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 1);  // an error was reported, or nothing sent
    EXPECT_TRUE(TerminalRestored());
}

TEST_F(Commands, SendCommandMissingReportsItAndTheProgramEnds) {
    RemoveCommand("SEND");
    Launch();
    ASSERT_TRUE(Reach(Stage::Selection));
    SendToTheFirstUser();
    EXPECT_TRUE(WaitForText(kBadCommand));
    EndPauseOnceShown(kBadCommand);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 1);  // an error was reported, or nothing sent
    EXPECT_TRUE(TerminalRestored());
}

// Keys typed while a command runs wait for it (F10 and Esc too); Ctrl-C is how the user
// leaves a hung one.
struct HangCase {
    std::string name;
    Stage stage;
    const char* command;
};

void PrintTo(const HangCase& c, std::ostream* os) {
    *os << c.name;
}

class HungCommand : public TerminalProgramTest, public ::testing::WithParamInterface<HangCase> {};

TEST_P(HungCommand, CtrlCLeavesAndTakesTheCommandAlong) {
    const HangCase& c = GetParam();
    PrepareFor(c.stage, CommandPace::Hangs);
    Launch();
    ASSERT_TRUE(Reach(c.stage));
    const int command = CommandPid(c.command);
    ASSERT_NE(command, 0);
    tmux().SendKeys({"C-c"});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 128 + SIGINT);
    EXPECT_TRUE(TerminalRestored());
    EXPECT_TRUE(ProcessGone(command)) << c.command << " is still running";
}

INSTANTIATE_TEST_SUITE_P(ListOrSend, HungCommand,
                         ::testing::Values(HangCase{"List", Stage::UserList, "userlist"},
                                           HangCase{"Send", Stage::Sending, "SEND"}),
                         CaseName{});

// Up to a mebibyte from the list command lands in the temporary file; the reader keeps only
// what it needs and the program ends as the list's shape says.
struct FloodCase {
    std::string name;
    std::string body;  // the list command's script after its pid line
    std::string shown;
    const char* endingKey;
    int status;  // 1 after an error report, 0 when the user leaves the list
};

void PrintTo(const FloodCase& c, std::ostream* os) {
    *os << c.name;
}

class ListFlood : public TerminalProgramTest, public ::testing::WithParamInterface<FloodCase> {};

TEST_P(ListFlood, ReadsWhatItNeedsAndEnds) {
    const FloodCase& c = GetParam();
    WriteCommand("userlist", c.body);
    Launch();
    ASSERT_TRUE(Reach(Stage::MessageForm));
    tmux().SendLiteral("hi");
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(WaitForText("(S)end"));
    tmux().SendKeys({"S"});
    EXPECT_TRUE(WaitForText(c.shown, 60));
    tmux().SendKeys({c.endingKey});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), c.status);
    EXPECT_TRUE(TerminalRestored());
}

const std::string kFourHeadings = "printf 'h1\\r\\nh2\\r\\nh3\\r\\n\\r\\n'; ";

INSTANTIATE_TEST_SUITE_P(
    NearlyAMebibyte, ListFlood,
    ::testing::Values(FloodCase{"ManyLines",
                                "yes '         1  FLOODUSER        1-01-2000' | head -n 25000",
                                "FLOODUSER", "Escape", 0},
                      FloodCase{"OneEndlessLine", "head -c 1000000 /dev/zero | tr '\\0' x",
                                "DOS reports 'input past end of file'", "Enter", 1},
                      FloodCase{"OneLongUserLine",
                                kFourHeadings +
                                    "printf '         1  LONGUSER'; head -c 1000000 /dev/zero | "
                                    "tr '\\0' x; printf '\\r\\n'",
                                "LONGUSER", "Escape", 0}),
    CaseName{});

// What the send command writes shows on the screen, megabytes of it too; the program goes on.
TEST_F(Commands, SendCommandWritingMegabytesIsShownAndTheProgramEnds) {
    WriteCommand("SEND",
                 "yes 'Message sent, and again, as a stuck command might' | head -c 2000000");
    Launch();
    ASSERT_TRUE(Reach(Stage::Selection));
    SendToTheFirstUser();
    EXPECT_TRUE(WaitForText("as a stuck command might", 90));
    EndPauseOnceShown("as a stuck command might");
    ASSERT_TRUE(WaitForEnd(90));
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_TRUE(TerminalRestored());
    // Back on the terminal's own screen: the flood's last lines, not all of it again.
    ASSERT_TRUE(WaitForText("quillwire: earlier lines of the command's output left out"));
    const std::string screen = ScreenDump();
    int lines = 0;
    for (std::size_t at = 0;
         (at = screen.find("as a stuck command might", at)) != std::string::npos; ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, 20) << screen;
}

}  // namespace

}  // namespace qw::test
