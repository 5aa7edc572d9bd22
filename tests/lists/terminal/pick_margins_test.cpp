// The pick list scrolled on a terminal that the test plays itself (libvterm behind a
// pseudo-terminal), answering the program's question about side margins: where the terminal
// says it has them the scrolls keep to the list's columns, where it says it does not they
// never come, and the screen ends the same either way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include "tests/support/vterm_screen.hpp"

namespace qw::test {
namespace {

const std::string kProgram = QW_PICK_ON_TERMINAL;
constexpr std::string_view kQuestion = "\x1b[?69$p";
constexpr std::string_view kMarginsOn = "\x1b[?69h";
constexpr int kAnsiBlue = 4;  // the bar: PC background 1
constexpr int kAnsiCyan = 6;  // the item texts: PC background 3

using Clock = std::chrono::steady_clock;

// The program on a pseudo-terminal of 80 x 25 whose other side the test reads and answers.
class PlayedTerminal {
  public:
    PlayedTerminal(const std::string& answer, int users, const char* term = "xterm-256color")
        : answer_(answer) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            setenv("TERM", term, 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("TMUX");
            const std::string count = std::to_string(users);
            execl(kProgram.c_str(), kProgram.c_str(), count.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PlayedTerminal() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    PlayedTerminal(const PlayedTerminal&) = delete;
    PlayedTerminal& operator=(const PlayedTerminal&) = delete;

    bool Started() const { return pid_ > 0 && master_ >= 0; }

    // Reads until nothing has come for `quiet` after something came, within 10 s; returns
    // what came, answering the question wherever it stands.
    std::string Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150)) {
        std::string got;
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        auto last = Clock::now();
        while (Clock::now() < giveUp) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 20) > 0) {
                char buffer[4096];
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n <= 0) break;
                got.append(buffer, static_cast<std::size_t>(n));
                last = Clock::now();
                continue;
            }
            if (!got.empty() && Clock::now() - last >= quiet) break;
        }
        for (std::size_t at = got.find(kQuestion); at != std::string::npos;
             at = got.find(kQuestion, at + 1))
            Write(answer_);
        all_ += got;
        return got;
    }
    void Write(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    const std::string& All() const { return all_; }

  private:
    std::string answer_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::string all_;
};

struct ScrollRun {
    std::string output;
    int movesWithMargins = 0;
};

// The list of 60 users in a window of 20 rows: 30 Downs (the last 11 scroll), then 25 Ups
// (the last 6 scroll back).
// `unasked`: the answer also comes once after the first frame, whether asked or not.
ScrollRun Scroll(const std::string& answer, const char* term = "xterm-256color",
                 bool unasked = false) {
    PlayedTerminal terminal(answer, 60, term);
    ScrollRun run;
    EXPECT_TRUE(terminal.Started());
    if (!terminal.Started()) return run;
    terminal.Settle();
    if (unasked) terminal.Write(answer);
    for (int k = 0; k < 55; ++k) {
        terminal.Write(k < 30 ? "\x1b[B" : "\x1b[A");
        const std::string frame = terminal.Settle(std::chrono::milliseconds(60));
        if (frame.find(kMarginsOn) != std::string::npos) ++run.movesWithMargins;
    }
    run.output = terminal.All();
    return run;
}

void ExpectSameScreens(const VtermScreen& a, const VtermScreen& b) {
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            const ModelCell x = a.At(row, column);
            const ModelCell y = b.At(row, column);
            ASSERT_EQ(x.ch, y.ch) << "row " << row << " column " << column;
            ASSERT_EQ(x.background, y.background) << "row " << row << " column " << column;
            if (x.ch != U' ') {
                ASSERT_EQ(x.foreground, y.foreground) << "row " << row << " column " << column;
            }
        }
}

TEST(PickListMargins, UsedOnlyWhereTheTerminalSaysItHasThem) {
    const ScrollRun answered = Scroll("\x1b[?69;2$y");  // known, reset: as xterm answers
    const ScrollRun unknown = Scroll("\x1b[?69;0$y");   // not known to the terminal
    ASSERT_NE(answered.output.find(kQuestion), std::string::npos);
    // Every scroll of one row, down and back up, keeps to the list (its scroll mark apart).
    EXPECT_EQ(answered.movesWithMargins, 16);
    EXPECT_EQ(unknown.movesWithMargins, 0);
    EXPECT_EQ(unknown.output.find(kMarginsOn), std::string::npos);
    EXPECT_LT(answered.output.size(), unknown.output.size());

    VtermScreen withMargins(25, 80, true), without(25, 80, true);
    withMargins.Feed(answered.output);
    without.Feed(unknown.output);
    ExpectSameScreens(withMargins, without);
    // The bar stands on the 6th user, at the window's top, the 7th below it.
    auto rowOf = [&](const std::string& name) {
        for (int row = 1; row <= 25; ++row) {
            std::string text;
            for (int column = 1; column <= 80; ++column)
                text += static_cast<char>(withMargins.At(row, column).ch & 0x7F);
            if (const auto at = text.find(name); at != std::string::npos)
                return std::pair{row, static_cast<int>(at) + 1};
        }
        return std::pair{0, 0};
    };
    const auto [barRow, barColumn] = rowOf("USER1006");
    const auto [belowRow, belowColumn] = rowOf("USER1007");
    ASSERT_GT(barRow, 1);
    EXPECT_EQ(belowRow, barRow + 1);
    EXPECT_EQ(rowOf("USER1005").first, 0);
    EXPECT_EQ(withMargins.At(barRow, barColumn).background, kAnsiBlue);
    EXPECT_EQ(withMargins.At(belowRow, belowColumn).background, kAnsiCyan);
}

// A description without side margins: the terminal is never asked, and an answer that comes
// anyway changes nothing.
TEST(PickListMargins, NotAskedWhereTheDescriptionHasNone) {
    const ScrollRun run = Scroll("\x1b[?69;2$y", "screen", true);
    EXPECT_EQ(run.output.find(kQuestion), std::string::npos);
    EXPECT_EQ(run.movesWithMargins, 0);
    EXPECT_NE(run.output.find("USER1006"), std::string::npos);
}

}  // namespace
}  // namespace qw::test
