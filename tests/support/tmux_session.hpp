// A program running in a real pseudo-terminal: a detached tmux session on a private server,
// typed at with send-keys and read back with capture-pane, colours included.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/eventually.hpp"
#include "tests/support/vterm_screen.hpp"

namespace qw::test {

// One cell as the terminal shows it. Colours are terminal colour numbers, -1 the default.
using ShownCell = ModelCell;

struct ShownScreen {
    std::vector<std::vector<ShownCell>> rows;
    // 1-based; a cell past what the terminal reported is a blank.
    ShownCell At(int row, int column) const;
    std::string Text(int row) const;  // UTF-8
};

// Turns capture-pane -e output (lines of text with SGR sequences) into cells, through the
// in-process terminal.
ShownScreen ParseCapture(const std::string& captured);

struct CommandResult {
    int status = -1;  // exit status, or 128 + signal
    std::string output;
};

// Runs a program (no shell) with its standard output captured, no input, errors dropped;
// in this process's environment or the one given ("NAME=value" each). One that has not
// ended and closed its output within `seconds` is killed, and the test fails saying which.
CommandResult RunCommand(const std::vector<std::string>& argv, double seconds = kPatienceSeconds);
CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment,
                         double seconds = kPatienceSeconds);

// This process's environment in the UTF-8 locale every Debian system has (C.UTF-8), whatever
// locale the person running the tests has. The tmux server starts in it, so every program
// in its panes does too. LANG rather than LC_ALL, so a test that sets LANG for its program
// (LANG=C, say) still has its way. Without GNU screen's STY: the panes run under tmux alone,
// even where the tests are run from inside screen.
std::vector<std::string> SessionEnvironment();

std::string ShellQuote(const std::string& text);

class TmuxSession {
  public:
    // The tmux program, or "" when it is not installed.
    static std::string TmuxPath();

    // Starts shellCommand in a detached session of 80 x 25.
    explicit TmuxSession(const std::string& shellCommand);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    void SendKeys(const std::vector<std::string>& keyNames);
    void SendLiteral(const std::string& text);
    void SendBytes(const std::string& bytes);  // exactly these bytes, as if typed
    // Pastes text as the terminal does: between the bracketed-paste marks when the program
    // has asked for them, as bare text otherwise.
    void Paste(const std::string& text);
    // Appends everything the program writes to the terminal from now on to a file.
    void RecordOutput(const std::string& path);
    void Resize(int columns, int rows);

    ShownScreen Capture();
    std::string Format(const std::string& format);  // tmux's #{...} about the pane
    int PanePid();

    bool WaitForText(int row, const std::string& text, double seconds = kPatienceSeconds);

  private:
    std::vector<std::string> Tmux(std::vector<std::string> arguments) const;
    // The server's socket, in a directory made for this session alone: a server left behind
    // by a test that was killed is never reached by a later one.
    std::filesystem::path directory_;
    std::string socket_;
};

// The process whose parent is `parent`, or 0 when there is none (yet).
int ChildOf(int parent);

}  // namespace qw::test
