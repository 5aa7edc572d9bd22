// The pick list in a real pseudo-terminal (tmux): a click moves the bar, a double click
// marks, Esc gives the picks back.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tmux_session.hpp"

namespace qw::test {
namespace {

const std::string kProgram = QW_PICK_ON_TERMINAL;
constexpr int kAnsiBlue = 4;  // the bar: PC background 1
constexpr int kAnsiCyan = 6;  // the item texts: PC background 3

std::string Press(int row, int column) {
    return "\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row) + "M";
}
std::string Release(int row, int column) {
    return "\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row) + "m";
}

TEST(PickListOnTerminal, ClickMovesTheBarAndDoubleClickMarks) {
    if (TmuxSession::TmuxPath().empty()) GTEST_SKIP() << "tmux is not installed";
    TmuxSession tmux("env TERM=tmux-256color " + ShellQuote(kProgram));
    // Ten names at (3, 5): ALICE on row 4, texts from column 7.
    ASSERT_TRUE(tmux.WaitForText(4, "ALICE")) << tmux.Capture().Text(4);

    // Colours are read beside the pointer's cell (column 9), which the pointer inverts.
    tmux.SendBytes(Press(6, 9) + Release(6, 9));  // CAROL
    ASSERT_TRUE(qw::test::Eventually([&] {
        return tmux.Capture().At(6, 12).background == kAnsiBlue;
    })) << tmux.Capture().Text(6);
    EXPECT_EQ(tmux.Capture().At(4, 12).background, kAnsiCyan);

    tmux.SendBytes(Press(7, 9) + Release(7, 9) + Press(7, 9) + Release(7, 9));  // DAVE
    ASSERT_TRUE(qw::test::Eventually([&] {
        return tmux.Capture().Text(7).find("DAVE \u221A") != std::string::npos;
    })) << tmux.Capture().Text(7);
    EXPECT_EQ(tmux.Capture().Text(6).find("\u221A"), std::string::npos);

    tmux.SendKeys({"Escape"});
    EXPECT_TRUE(tmux.WaitForText(20, "count=1 picks= 4.")) << tmux.Capture().Text(20);
    tmux.SendKeys({"Enter"});
}

}  // namespace
}  // namespace qw::test
