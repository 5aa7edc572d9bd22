// Ctrl-Z in every stage hands the terminal back to the shell in its own modes; fg brings
// the program back, redrawn, and it goes on to an ordinary end; a stopped program told to
// end does so.
#include <signal.h>

#include <string>

#include "tests/robustness/processes.hpp"
#include "tests/robustness/terminal_program.hpp"

namespace qw::test {

namespace {

struct SuspendCase {
    std::string name;
    Stage stage;
};

void PrintTo(const SuspendCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<SuspendCase> AllSuspendCases() {
    std::vector<SuspendCase> cases;
    for (Stage stage : AllStages()) cases.push_back({StageName(stage), stage});
    return cases;
}

class Suspended : public TerminalProgramTest, public ::testing::WithParamInterface<SuspendCase> {};

TEST_P(Suspended, CtrlZGivesTheShellItsTerminalAndFgRedraws) {
    const Stage stage = GetParam().stage;
    PrepareFor(stage, CommandPace::Held);
    LaunchFromShell();
    ASSERT_TRUE(Reach(stage));
    const int pid = ProgramPid();
    ASSERT_NE(pid, 0);

    tmux().SendKeys({"C-z"});
    EXPECT_TRUE(qw::test::Eventually([&] { return ProcessState(pid) == 'T'; }))
        << DescribeProcess(pid);
    EXPECT_TRUE(qw::test::Eventually([&] {
        return tmux().Format("#{alternate_on}#{mouse_sgr_flag}") == "00";
    })) << tmux().Format("#{alternate_on}#{mouse_sgr_flag}")
        << "; " << DescribeProcess(pid);
    // The shell reads a line again, echoing it: the terminal is in its own modes.
    tmux().SendLiteral("echo shell-is-back");
    tmux().SendKeys({"Enter"});
    EXPECT_TRUE(WaitForText("shell-is-back\n"));

    tmux().SendLiteral("fg");
    tmux().SendKeys({"Enter"});
    EXPECT_TRUE(WaitForText(StageMarker(stage)));
    EXPECT_EQ(tmux().Format("#{alternate_on}"), "1");

    ASSERT_TRUE(FinishFrom(stage));
    EXPECT_EQ(ExitStatus(), stage == Stage::ErrorExit ? 1 : 0);
    EXPECT_TRUE(TerminalRestored());
}

// kill %1 as a shell sends it: SIGTERM, then SIGCONT. The program ends without first taking
// the terminal back from the background, which would stop it again.
TEST_P(Suspended, EndsWhenToldToWhileStopped) {
    const Stage stage = GetParam().stage;
    PrepareFor(stage);
    LaunchFromShell();
    ASSERT_TRUE(Reach(stage));
    const int pid = ProgramPid();
    ASSERT_NE(pid, 0);
    tmux().SendKeys({"C-z"});
    ASSERT_TRUE(qw::test::Eventually([&] { return ProcessState(pid) == 'T'; }));

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    EXPECT_TRUE(ProcessGone(pid));
    for (const char* command : {"userlist", "SEND"}) {
        if (const int child = CommandPid(command)) {
            EXPECT_TRUE(ProcessGone(child)) << command << " is still running";
        }
    }
    // The script around it is still stopped; once continued it records how the program ended.
    tmux().SendLiteral("fg");
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 128 + SIGTERM);
    EXPECT_TRUE(TerminalRestored());
}

INSTANTIATE_TEST_SUITE_P(EveryStage, Suspended, ::testing::ValuesIn(AllSuspendCases()), CaseName{});

}  // namespace

}  // namespace qw::test
