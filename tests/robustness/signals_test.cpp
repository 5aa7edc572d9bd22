// Stop signals at every stage: the program ends at once with the terminal as it found it
// (modes, main screen, mouse reporting off) and leaves no command of its own running; the
// same when its terminal is closed.
#include <signal.h>

#include <filesystem>
#include <fstream>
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

// A terminal with no pad character whose strings each ask for a second's delay that must be
// kept: drawing one screen takes minutes of pauses.
constexpr const char* kSlowTerminal =
    "qw-slow|a terminal whose every string waits a second,\n"
    "\tam, npc,\n"
    "\tcolors#8, cols#80, lines#25, pairs#64,\n"
    "\tbel=^G$<1000/>, blink=\\E[5m$<1000/>, bold=\\E[1m$<1000/>,\n"
    "\tclear=\\E[H\\E[J$<1000/>, cnorm=\\E[?25h$<1000/>, cr=\\r$<1000/>,\n"
    "\tcivis=\\E[?25l$<1000/>, cub1=^H$<1000/>, cud1=\\n$<1000/>, cuf1=\\E[C$<1000/>,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH$<1000/>, cuu1=\\E[A$<1000/>, el=\\E[K$<1000/>,\n"
    "\thome=\\E[H$<1000/>, op=\\E[39;49m$<1000/>, rev=\\E[7m$<1000/>,\n"
    "\trmcup=\\E[?1049l$<1000/>, setab=\\E[4%p1%dm$<1000/>, setaf=\\E[3%p1%dm$<1000/>,\n"
    "\tsgr0=\\E[m$<1000/>, smcup=\\E[?1049h$<1000/>,\n";

struct PaddingStopCase {
    std::string name;
    int signal;
};

void PrintTo(const PaddingStopCase& c, std::ostream* os) {
    PrintCase(c, os);
}

// Whether the process has a handler for the signal (SigCgt in /proc/PID/status).
bool Catches(int pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigCgt:")) {
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
        }
    }
    return false;
}

class StopDuringPadding : public TerminalProgramTest,
                          public ::testing::WithParamInterface<PaddingStopCase> {
  protected:
    // The description compiled into a directory of the test's own, and the program's TERM.
    void UseSlowTerminal() {
        const std::filesystem::path source = root / "qw-slow.ti";
        std::ofstream(source) << kSlowTerminal;
        const std::filesystem::path compiled = root / "terminfo";
        std::filesystem::create_directory(compiled);
        ASSERT_EQ(RunCommand({"tic", "-o", compiled.string(), source.string()}).status, 0);
        environment["TERM"] = "qw-slow";
        environment["TERMINFO"] = compiled.string();
    }
};

// The pause the terminal asks for gives way to a stop: the program ends as it does for the
// signal, long before the pauses of one screen would be over.
TEST_P(StopDuringPadding, EndsThePauseAtOnce) {
    const int signal = GetParam().signal;
    UseSlowTerminal();
    Launch();
    int pid = 0;
    // Once it has taken the screen and handles the signal, it is in its first screen's
    // pauses.
    ASSERT_TRUE(qw::test::Eventually([&] {
        pid = ProgramPid();
        return pid != 0 && Catches(pid, signal) && tmux().Format("#{alternate_on}") == "1";
    })) << "the program did not take the screen";
    ASSERT_EQ(kill(pid, signal), 0);
    constexpr double kFarShorterThanAScreen = 10;  // its pauses alone are over 20 seconds
    ASSERT_TRUE(WaitForEnd(kFarShorterThanAScreen));
    EXPECT_EQ(ExitStatus(), 128 + signal);
    EXPECT_TRUE(TerminalRestored());
    EXPECT_EQ(tmux().Format("#{alternate_on}"), "0");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopDuringPadding,
                         ::testing::Values(PaddingStopCase{"Sigterm", SIGTERM},
                                           PaddingStopCase{"Sigint", SIGINT},
                                           PaddingStopCase{"Sighup", SIGHUP}),
                         CaseName{});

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
