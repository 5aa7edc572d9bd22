// The built program in a real pseudo-terminal (tmux), started from a shell that records the
// terminal's modes before and after it and its exit status, in a scratch directory with the
// fixture commands first on its PATH. Every wait has a deadline; the tmux server goes with
// the fixture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/screen_cells.hpp"
#include "tests/support/tmux_session.hpp"

namespace qw::test {

// Generous: the suite also runs under the sanitizers, many tests at once, on busy machines.
constexpr double kDeadlineSeconds = qw::test::kPatienceSeconds;

class ProgramSession : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with `environment` alone and `arguments` on its command line.
    void Launch(const std::string& arguments = "");

    ShownScreen Screen();
    // Waits until `text` stands at (row, column); on a deadline, a failure with the screen.
    bool WaitForTextAt(int row, int column, const std::string& text);
    // Waits until the character at (row, column) is no longer `ch` (a window has closed).
    bool WaitForCellChange(int row, int column, char32_t ch);
    bool WaitForEnd(double seconds = kDeadlineSeconds);
    // The program's timed pauses end on a key, as they do for a user: once `text` shows, a
    // key ends the pause it stands in, so a test does not wait them out. Nothing is typed
    // when the program ends first.
    void EndPauseOnceShown(const std::string& text);

    int ExitStatus();  // as the shell saw it; -1 before the end
    std::string Stderr();
    // "" when the terminal is as the program found it (the same modes, the main screen, no
    // mouse reports, a cursor); else what was left.
    std::string TerminalLeftOver();

    qw::test::TmuxSession& tmux() { return *session_; }

    std::filesystem::path root;      // the scratch directory
    std::filesystem::path workDir;   // where the program starts
    std::filesystem::path filesDir;  // S_FILEDIR
    std::map<std::string, std::string> environment;
    std::string commandPrefix;  // shell words put before the program's command (e.g. a namespace)

  private:
    std::unique_ptr<qw::test::TmuxSession> session_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The send fixture's log: one call a line, each argument as "<length>:<bytes>".
std::vector<std::vector<std::string>> ReadSendCalls(const std::string& log);

}  // namespace qw::test
