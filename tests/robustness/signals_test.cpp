// Stop signals at every stage: the program ends at once with the terminal as it found it
// (modes, main screen, mouse reporting off) and leaves no command of its own running; the
// same when its terminal is closed.
#include <signal.h>

#include <string>

#include "tests/robustness/terminal_program.hpp"

namespace qw::test {

namespace {

struct StopCase {
    std::string name;
    Stage stage;
    int signal;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<StopCase> AllStopCases() {
    std::vector<StopCase> cases;
    for (const auto& [signal, name] : {std::pair{SIGTERM, "Sigterm"}, std::pair{SIGHUP, "Sighup"},
                                       std::pair{SIGINT, "Sigint"}}) {
        for (Stage stage : AllStages()) {
            cases.push_back({std::string(StageName(stage)) + "_" + name, stage, signal});
        }
    }
    return cases;
}

class StopSignal : public TerminalProgramTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignal, EndsWithTheTerminalRestoredAndNothingLeftRunning) {
    const StopCase& c = GetParam();
    PrepareFor(c.stage);
    Launch();
    ASSERT_TRUE(Reach(c.stage));
    const int pid = ProgramPid();
    ASSERT_NE(pid, 0);
    ASSERT_EQ(kill(pid, c.signal), 0);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 128 + c.signal);
    EXPECT_TRUE(TerminalRestored());
    EXPECT_EQ(tmux().Format("#{alternate_on}#{mouse_sgr_flag}#{mouse_any_flag}"), "000");
    for (const char* command : {"userlist", "SEND"}) {
        if (const int child = CommandPid(command)) {
            EXPECT_TRUE(ProcessGone(child)) << command << " is still running";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStage, StopSignal, ::testing::ValuesIn(AllStopCases()), CaseName{});

// The window closed: the terminal is gone, so the program and its command must go too.
struct CloseCase {
    std::string name;
    Stage stage;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalClosed : public TerminalProgramTest,
                       public ::testing::WithParamInterface<CloseCase> {};

TEST_P(TerminalClosed, TheProgramAndItsCommandEnd) {
    const Stage stage = GetParam().stage;
    PrepareFor(stage);
    Launch();
    ASSERT_TRUE(Reach(stage));
    const int pid = ProgramPid();
    ASSERT_NE(pid, 0);
    CloseTerminal();
    EXPECT_TRUE(ProcessGone(pid));
    for (const char* command : {"userlist", "SEND"}) {
        if (const int child = CommandPid(command)) {
            EXPECT_TRUE(ProcessGone(child)) << command << " is still running";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, TerminalClosed,
                         ::testing::Values(CloseCase{"ServerForm", Stage::ServerForm},
                                           CloseCase{"UserList", Stage::UserList},
                                           CloseCase{"Sending", Stage::Sending}),
                         CaseName{});

}  // namespace

}  // namespace qw::test
