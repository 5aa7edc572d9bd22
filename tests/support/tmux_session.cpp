/*
 * Each session operation becomes one or two short tmux client runs that reach a private server
 * through the session's own socket. TmuxSession's methods build the arguments, Tmux puts the
 * socket and an empty configuration in front, and RunCommand spawns the client, reads its output
 * to the end and reaps it, all under one deadline. Screen reads go on to ParseCapture, which
 * replays the captured text in a VtermScreen to get cells. The constructor starts the server the
 * other methods talk to; the destructor ends it before removing the directory that holds the
 * socket.
 */
#include "tests/support/tmux_session.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "base/cp437/utf8.hpp"
#include "tests/support/process_state.hpp"

extern char** environ;

namespace qw::test {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so 0.4 ms left polls for 1 ms instead of returning at once and spinning. A deadline
// already past gives 0, since poll takes a negative timeout as "wait without end".
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, std::numeric_limits<int>::max()));
}

// Appends what fd gives until every writer has closed it; false when the deadline came first.
bool ReadToEnd(int fd, std::string& output, Clock::time_point deadline) {
    char buffer[4096];
    // The clock is asked on each turn, so a child that writes without pause cannot hold the loop
    // past the deadline.
    while (Clock::now() < deadline) {
        pollfd readable{fd, POLLIN, 0};
        const int polled = poll(&readable, 1, MillisecondsLeft(deadline));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero is end of file: the last copy of the write end is closed. A read error counts as
        // the end too, leaving the exit status to tell the rest.
        if (n <= 0) return true;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
}

// The child's wait status once it has ended; nothing when the deadline came first.
std::optional<int> WaitForExit(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    // A successful call reaps the child and fills in status, so it must not be asked again after
    // it has answered true.
    const auto reaped = [&] { return waitpid(pid, &status, WNOHANG) == pid; };
    // A pidfd turns readable when its process ends, so poll sleeps until that moment or the
    // deadline.
    const int exitFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (exitFd >= 0) {
        pollfd ended{exitFd, POLLIN, 0};
        while (poll(&ended, 1, MillisecondsLeft(deadline)) < 0 && errno == EINTR) {
        }
        close(exitFd);
        // Asked whatever poll returned, so a child that ended just at the deadline still counts.
        if (reaped()) return status;
        return std::nullopt;
    }
    // Without pidfds (valgrind has none) it is asked again and again until the deadline.
    const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (qw::test::Eventually(reaped, std::max(left, 0.0))) return status;
    return std::nullopt;
}

std::string Joined(const std::vector<std::string>& argv) {
    std::string joined;
    for (const std::string& argument : argv) joined += (joined.empty() ? "" : " ") + argument;
    return joined;
}

}  // namespace

// Rows differ in length, so the column is checked against its own row. Both checks come before the
// casts, where a 0 would wrap to a huge index: At(1, 1) reads rows[0][0].
ShownCell ShownScreen::At(int row, int column) const {
    if (row < 1 || row > static_cast<int>(rows.size())) return {};
    const auto& cells = rows[static_cast<std::size_t>(row - 1)];
    if (column < 1 || column > static_cast<int>(cells.size())) return {};
    return cells[static_cast<std::size_t>(column - 1)];
}

std::string ShownScreen::Text(int row) const {
    std::string text;
    if (row < 1 || row > static_cast<int>(rows.size())) return text;
    for (const auto& cell : rows[static_cast<std::size_t>(row - 1)])
        base::utf8::Append(text, cell.ch);
    return text;
}

ShownScreen ParseCapture(const std::string& captured) {
    std::vector<std::string_view> lines;
    // A newline ends a line rather than starting another: "a\n\nb\n" gives "a", "" and "b". The
    // min covers a last line without a newline.
    for (std::size_t start = 0; start < captured.size();) {
        const std::size_t end = std::min(captured.find('\n', start), captured.size());
        lines.push_back(std::string_view(captured).substr(start, end - start));
        start = end + 1;
    }
    // Wide enough for any pane; each line is read back as far as the cursor came, and the
    // renditions run on from one line to the next, as capture-pane writes them.
    constexpr int kWidest = 1024;
    // The spare row keeps the height at 1 or more for an empty capture, and lets the last line's
    // "\r\n" move down without scrolling.
    VtermScreen terminal(static_cast<int>(lines.size()) + 1, kWidest, true);
    ShownScreen screen;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        terminal.Feed(lines[row]);
        auto& cells = screen.rows.emplace_back();
        // The cursor stands one past the last character: after "abc" it is at column 4, and
        // columns 1 to 3 are read.
        for (int column = 1; column < terminal.CursorColumn(); ++column)
            cells.push_back(terminal.At(static_cast<int>(row) + 1, column));
        terminal.Feed("\r\n");
    }
    return screen;
}

CommandResult RunCommand(const std::vector<std::string>& argv, double seconds) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    return RunCommand(argv, environment, seconds);
}

CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, double seconds) {
    CommandResult result;
    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child; the copy that dup2 makes as
    // descriptor 1 lacks the flag and survives. Without a pipe the result keeps its status of -1.
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> variables;
    for (const auto& v : environment) variables.push_back(const_cast<char*>(v.c_str()));
    variables.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    // This process's write end has to go before the reading starts, or ReadToEnd would not see the
    // end of file and would run to its deadline.
    close(out[1]);
    if (spawned == 0) {
        const Clock::time_point deadline =
            Clock::now() +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        std::optional<int> status;
        // Reading comes before waiting: a child with more output than the pipe holds blocks in
        // write and would not end until someone reads.
        if (ReadToEnd(out[0], result.output, deadline)) status = WaitForExit(pid, deadline);
        if (!status) {
            // Not reaped yet, so the id is still this child's.
            kill(pid, SIGKILL);
            int ignored = 0;
            while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
            }
            std::ostringstream message;
            message << "gave up on `" << Joined(argv) << "` after " << seconds
                    << " s: it neither ended nor closed its output";
            ADD_FAILURE() << message.str();
        } else {
            // As a shell reports it: exit status 3 stays 3, an end by signal 9 becomes 137.
            result.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
        }
    }
    close(out[0]);
    return result;
}

std::vector<std::string> SessionEnvironment() {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view v = *variable;
        // GNU screen's session name would tell the programs they run under it.
        if (v.starts_with("LANG=") || v.starts_with("LC_") || v.starts_with("STY=")) continue;
        environment.emplace_back(v);
    }
    // LC_ALL and the other LC_ variables take precedence over LANG, so this setting counts only
    // because the loop has dropped them.
    environment.emplace_back("LANG=C.UTF-8");
    return environment;
}

// Inside single quotes only the quote itself is special, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. Empty text gives '', still one word.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string TmuxSession::TmuxPath() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        auto candidate = std::filesystem::path(dir) / "tmux";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

// One client call does it all, its commands parted by ";" arguments: the option is set before the
// program can end, and the server, which by default exits when it has no session, gets one
// straight away.
TmuxSession::TmuxSession(const std::string& shellCommand) {
    // A name made of the process id would be taken again once ids wrap, by a test that
    // then drives the stale session of one that ended without closing its server.
    std::string pattern = (std::filesystem::temp_directory_path() / "qw-tmux-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in pattern, which is why directory_ is taken
    // from it afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp: " + pattern);
    directory_ = pattern;
    socket_ = (directory_ / "socket").string();
    // The pane stays when its program ends, so a quick ending can still be looked at.
    Tmux({"start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";", "new-session", "-d",
          "-x", "80", "-y", "25", "-s", "t", shellCommand});
}

TmuxSession::~TmuxSession() {
    Tmux({"kill-server"});
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
}

std::vector<std::string> TmuxSession::Tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
    // Made at the first call and kept for all sessions, so later changes to this process's
    // environment do not reach tmux through it.
    static const std::vector<std::string> environment = SessionEnvironment();
    auto result = RunCommand(arguments, environment);
    std::vector<std::string> lines;
    std::stringstream in(result.output);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keyNames) {
    std::vector<std::string> args = {"send-keys", "-t", "t"};
    args.insert(args.end(), keyNames.begin(), keyNames.end());
    Tmux(args);
}

// With -l no key names are looked up: "Enter" arrives as five letters, where SendKeys would press
// the key.
void TmuxSession::SendLiteral(const std::string& text) {
    Tmux({"send-keys", "-t", "t", "-l", text});
}

void TmuxSession::SendBytes(const std::string& bytes) {
    std::vector<std::string> args = {"send-keys", "-t", "t", "-H"};
    char hex[4];
    // Unsigned, because a negative char would be widened with its sign and print as ffffffe9
    // instead of e9.
    for (unsigned char byte : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        args.emplace_back(hex);
    }
    Tmux(args);
}

void TmuxSession::Paste(const std::string& text) {
    // The "--" lets text begin with a dash without being read as an option.
    Tmux({"set-buffer", "-b", "qwpaste", "--", text});
    Tmux({"paste-buffer", "-p", "-d", "-b", "qwpaste", "-t", "t"});
}

void TmuxSession::RecordOutput(const std::string& path) {
    Tmux({"pipe-pane", "-t", "t", "cat >> " + ShellQuote(path)});
}

void TmuxSession::Resize(int columns, int rows) {
    Tmux({"resize-window", "-t", "t", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

ShownScreen TmuxSession::Capture() {
    // -e adds the renditions and -N keeps trailing spaces, so coloured blanks at a line's end
    // reach ParseCapture as cells.
    auto lines = Tmux({"capture-pane", "-p", "-e", "-N", "-t", "t"});
    std::string joined;
    for (const auto& line : lines) joined += line + "\n";
    return ParseCapture(joined);
}

std::string TmuxSession::Format(const std::string& format) {
    auto lines = Tmux({"display-message", "-p", "-t", "t", format});
    return lines.empty() ? "" : lines[0];
}

int TmuxSession::PanePid() {
    return std::atoi(Format("#{pane_pid}").c_str());
}

bool TmuxSession::WaitForText(int row, const std::string& text, double seconds) {
    return qw::test::Eventually([&] { return Capture().Text(row).find(text) != std::string::npos; },
                                seconds);
}

int ChildOf(int parent) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        // Names that are not numbers, such as "self", come out as 0 and are passed over. With
        // several children, the first one listed is returned.
        const int pid = std::atoi(entry.path().filename().c_str());
        if (pid > 0 && qw::test::ParentOf(pid) == parent) return pid;
    }
    return 0;
}

}  // namespace qw::test
