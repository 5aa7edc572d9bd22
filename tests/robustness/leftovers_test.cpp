// Nothing of the program outlives it: the temporary file goes on every way out, a list
// command cannot fill the disk, no command's child keeps running, and a command planted in
// the file directory never runs.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/robustness/terminal_program.hpp"

namespace qw::test {

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int PidIn(const fs::path& path) {
    return std::atoi(Contents(path).c_str());
}

enum class Ending { Normal, ErrorReport, CtrlC, Sigterm, Sighup, TerminalClosed };

struct EndingCase {
    std::string name;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

class TemporaryFileGone : public TerminalProgramTest,
                          public ::testing::WithParamInterface<EndingCase> {};

TEST_P(TemporaryFileGone, AfterTheProgramEnds) {
    const Ending ending = GetParam().ending;
    const bool whileListing = ending != Ending::Normal && ending != Ending::ErrorReport;
    PrepareFor(whileListing               ? Stage::UserList
               : ending == Ending::Normal ? Stage::Selection
                                          : Stage::ErrorExit);
    Launch();
    if (ending == Ending::Normal) {
        ASSERT_TRUE(Reach(Stage::Selection));
        tmux().SendKeys({"Escape"});
        EndPauseOnceShown("No users selected");
    } else if (ending == Ending::ErrorReport) {
        ASSERT_TRUE(Reach(Stage::ErrorExit));
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});  // already while it reports
        tmux().SendKeys({"Enter"});
    } else {
        ASSERT_TRUE(Reach(Stage::UserList));
        ASSERT_EQ(TemporaryFiles(), std::vector<std::string>{"usertemp.1"});
        const int pid = ProgramPid();
        ASSERT_NE(pid, 0);
        if (ending == Ending::CtrlC) tmux().SendKeys({"C-c"});
        if (ending == Ending::Sigterm) kill(pid, SIGTERM);
        if (ending == Ending::Sighup) kill(pid, SIGHUP);
        if (ending == Ending::TerminalClosed) {
            CloseTerminal();
            ASSERT_TRUE(ProcessGone(pid));
        }
    }
    if (ending != Ending::TerminalClosed) {
        ASSERT_TRUE(WaitForEnd());
    }
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryEnding, TemporaryFileGone,
                         ::testing::Values(EndingCase{"Normal", Ending::Normal},
                                           EndingCase{"ErrorReport", Ending::ErrorReport},
                                           EndingCase{"CtrlC", Ending::CtrlC},
                                           EndingCase{"Sigterm", Ending::Sigterm},
                                           EndingCase{"Sighup", Ending::Sighup},
                                           EndingCase{"TerminalClosed", Ending::TerminalClosed}),
                         CaseName{});

class Leftovers : public TerminalProgramTest {
  protected:
    std::string Fixture(const char* name) const {
        return ShellQuote((fs::path(QW_FIXTURE_DIR) / name).string());
    }
    // A command body that first leaves a child running, its pid in <name>.child.
    std::string LeavingAChild(const std::string& name) const {
        return "sleep 600 & echo $! > " + ShellQuote((root / (name + ".child")).string()) + "\n";
    }
};

// The list command writing for ever is stopped at the file's cap (a small tmpfs of the
// program's own stands between a failure here and the machine's disk) and reported, also
// when it tries to raise its own limit and ignores the signal: the cap is its hard limit
// too, and the program ends it there while it runs.
TEST_F(Leftovers, AListCommandWritingWithoutEndIsStoppedAndReported) {
    if (!PrivateMountsWork()) GTEST_SKIP() << "no private mount namespace on this machine";
    const std::string logs = ShellQuote(root.string());
    WriteCommand("userlist", "ulimit -H -f > " + logs +
                                 "/list.limit\n"
                                 "trap '' XFSZ\n"
                                 "ulimit -f unlimited 2>/dev/null\n"
                                 "yes '         1  FLOODUSER        1-01-2000'\n"
                                 "echo $? > " +
                                 logs +
                                 "/list.status\n"
                                 "exec sleep 600\n");
    Launch(InPrivateMounts(filesDir, "mount -t tmpfs -o size=8m tmpfs \"$0\""));
    ASSERT_TRUE(Reach(Stage::MessageForm));
    tmux().SendLiteral("hi");
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(WaitForText("(S)end"));
    tmux().SendKeys({"S"});
    EXPECT_TRUE(WaitForText("DOS reports 'disk full'", 60));
    EXPECT_TRUE(WaitForText("Hit any key to exit"));
    EXPECT_EQ(Contents(root / "list.limit"), std::to_string((1 << 20) / 512) + "\n");
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 1);  // an error was reported
}

// A child a command leaves behind holds its output open: the program goes on once the
// command itself has ended, and the child is ended with the command's process group.
TEST_F(Leftovers, ACommandsChildIsEndedWithIt) {
    WriteCommand("userlist", LeavingAChild("userlist") + "exec " + Fixture("userlist"));
    WriteCommand("SEND", LeavingAChild("SEND") + "exec " + Fixture("SEND") + " \"$@\"");
    Launch();
    ASSERT_TRUE(Reach(Stage::Selection));
    const int listChild = PidIn(root / "userlist.child");
    ASSERT_NE(listChild, 0);
    EXPECT_TRUE(ProcessGone(listChild)) << "the list command's child is still running";
    SendToTheFirstUser();
    EXPECT_TRUE(WaitForText("Message sent to"));
    EndPauseOnceShown("Message sent to");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 0);
    const int sendChild = PidIn(root / "SEND.child");
    ASSERT_NE(sendChild, 0);
    EXPECT_TRUE(ProcessGone(sendChild)) << "the send command's child is still running";
}

TEST_F(Leftovers, LeavingEarlyEndsTheCommandsWholeGroup) {
    WriteCommand("SEND", LeavingAChild("SEND") + "echo " + ShellQuote(StageMarker(Stage::Sending)) +
                             "\nexec sleep 600");
    Launch();
    ASSERT_TRUE(Reach(Stage::Sending));
    const int command = CommandPid("SEND");
    tmux().SendKeys({"C-c"});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 128 + SIGINT);
    EXPECT_TRUE(ProcessGone(command)) << "the send command is still running";
    EXPECT_TRUE(ProcessGone(PidIn(root / "SEND.child"))) << "its child is still running";
}

// A spooler that ignores every stop signal and leaves a child in a session of its own: both
// end with the program, which has adopted the child.
TEST_F(Leftovers, ASpoolersChildInASessionOfItsOwnEndsWithTheProgram) {
    const std::string child = ShellQuote((root / "spool.child").string());
    WriteCommand("spool",
                 "trap '' TERM HUP INT PIPE\n"
                 "setsid sh -c 'echo $$ > \"$0\"; exec sleep 600' " +
                     child +
                     " < /dev/null > /dev/null 2>&1 &\n"
                     "cat > /dev/null\n"
                     "exec sleep 600");
    environment["QUILLWIRE_PRINTER"] = "|" + (binDir / "spool").string();
    Launch();
    ASSERT_TRUE(Reach(Stage::Calculator));
    tmux().SendKeys({"F7"});
    ASSERT_TRUE(WaitForText(" Print "));
    tmux().SendLiteral("123");
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(qw::test::Eventually([&] { return PidIn(root / "spool.child") > 0; }));
    const int spooler = CommandPid("spool");
    const int sessionChild = PidIn(root / "spool.child");
    ASSERT_NE(spooler, 0);
    ASSERT_TRUE(FinishFrom(Stage::Calculator));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_TRUE(ProcessGone(spooler)) << "the spooler is still running";
    const bool childGone = ProcessGone(sessionChild);
    EXPECT_TRUE(childGone) << "the spooler's child is still running";
    if (!childGone) kill(sessionChild, SIGKILL);
}

// The file directory may be shared: a userlist or SEND put there must not run, whatever
// empty or relative entry the PATH has. They are found where the user started.
TEST_F(Leftovers, CommandsPlantedInTheFileDirectoryNeverRun) {
    for (const char* name : {"userlist", "SEND"}) {
        const fs::path planted = filesDir / name;
        std::ofstream(planted) << "#!/bin/sh\ntouch " << ShellQuote((root / "planted").string())
                               << "\necho PLANTED\n";
        fs::permissions(planted, fs::perms::owner_all);
    }
    for (const std::string entry : {"", "."}) {
        SCOPED_TRACE("the PATH begins with \"" + entry + ":\"");
        environment["PATH"] = entry + ":" + binDir.string() + ":/usr/bin:/bin";
        Launch();
        ASSERT_TRUE(Reach(Stage::Selection));
        EXPECT_TRUE(WaitForText("ALICE"));
        SendToTheFirstUser();
        EXPECT_TRUE(WaitForText("Message sent to"));
        EndPauseOnceShown("Message sent to");
        ASSERT_TRUE(WaitForEnd());
        EXPECT_FALSE(fs::exists(root / "planted")) << "a planted command ran";
        EXPECT_EQ(ScreenDump().find("PLANTED"), std::string::npos);
        fs::remove(root / "after");
    }
}

}  // namespace

}  // namespace qw::test
