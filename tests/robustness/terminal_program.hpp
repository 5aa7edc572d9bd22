// The built program in a real pseudo-terminal (tmux), in a scratch directory with stand-in
// commands on its PATH: driven to any stage, then faulted. A shell around it records the
// terminal's modes before and after it and its exit status; every wait has a deadline.
// QW_TEST_PROGRAM_WRAPPER, when set, is a command line the program runs under (valgrind).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/robustness/stages.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/tmux_session.hpp"

namespace qw::test {

// What the list and send commands do where the stage runs one: never end, or wait until
// FinishFrom lets them go on (a pause of a fixed length would end early on a busy machine).
enum class CommandPace { Hangs, Held };

class TerminalProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A command in the scratch PATH: a shell script whose body runs after it has written
    // its process id to <name>.pid in the scratch directory.
    void WriteCommand(const std::string& name, const std::string& body);
    // Leaves the scratch directory alone on the program's PATH, without <name>.
    void RemoveCommand(const std::string& name);
    void SetListing(const std::string& bytes);
    // Sets up what a stage needs (a missing setting, a hanging or slow command, a short
    // list); call before Launch.
    void PrepareFor(Stage stage, CommandPace pace = CommandPace::Hangs);

    // Starts the program; `prefix` runs before it on the command line (a wrapper that execs).
    void Launch(const std::string& prefix = "", const std::string& arguments = "");
    // Starts it from an interactive shell with job control, as a user types it.
    void LaunchFromShell();
    // Drives the program from its start to the stage; false (with the screen logged) when
    // a deadline passed.
    bool Reach(Stage stage);
    // Lets a held command go on, then the keys that lead from the stage to an ordinary end;
    // false when the program did not end.
    bool FinishFrom(Stage stage);

    bool WaitForText(const std::string& text, double seconds = qw::test::kPatienceSeconds);
    // The program's timed pauses end on a key, as they do for a user: once `text` shows, a
    // key ends the pause it stands in, so a test does not wait them out. Nothing is typed
    // when the program ends first.
    void EndPauseOnceShown(const std::string& text);
    // From the selection: picks the first user and sends, past the pause before sending.
    void SendToTheFirstUser();
    // Blanks what the terminal shows without the program knowing: what shows after this,
    // the program has drawn afresh.
    void ClearPane();
    // Closes the terminal the program runs in, as closing its window does.
    void CloseTerminal() { session_.reset(); }
    // The program has ended and the shell wrote after.
    bool WaitForEnd(double seconds = qw::test::kPatienceSeconds);
    std::string ScreenDump();
    int ExitStatus();                         // as the shell saw it; -1 before the end
    std::string Stderr();                     // what the program wrote there
    bool TerminalRestored();                  // stty -g before and after the program agree
    int ProgramPid();                         // 0 when it is not (yet) running
    int CommandPid(const std::string& name);  // from <name>.pid; 0 when not written
    static bool ProcessGone(int pid, double seconds = qw::test::kPatienceSeconds);
    std::vector<std::string> TemporaryFiles();  // usertemp.* in the file directory
    // Makes the scratch directory reachable for `uid` and runs a copy of the program kept
    // there, wherever the build lies (a checkout in a home of mode 700, say); returns the
    // Launch prefix that runs it as that user.
    std::string RunAsUser(int uid);

    // Whether this machine lets the program have a private mount namespace (root, and a
    // kernel and container that allow it).
    static bool PrivateMountsWork();
    // A Launch prefix that runs `setup` (with $0 the directory) in a private mount
    // namespace, then the program.
    static std::string InPrivateMounts(const std::filesystem::path& directory,
                                       const std::string& setup);

    qw::test::TmuxSession& tmux() { return *session_; }

    std::filesystem::path root;
    std::filesystem::path binDir;
    std::filesystem::path filesDir;
    std::map<std::string, std::string> environment;  // the program's whole environment
    std::string program;

  private:
    void WriteRunScript(const std::string& prefix, const std::string& arguments);
    // A held command waits on <name>.gate, a FIFO, unless <name>.go exists.
    void HoldCommand(const std::string& name, const std::string& first);
    void ReleaseCommand(const std::string& name);

    std::string wrapper_;
    std::vector<int> gates_;  // kept open so a line written stays until a command reads it

    std::unique_ptr<qw::test::TmuxSession> session_;
};

}  // namespace qw::test
