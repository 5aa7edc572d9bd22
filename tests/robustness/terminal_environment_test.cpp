// The terminal the program is given: none, an unknown or unusable type, no colour, a
// locale without UTF-8. It refuses with one clear line where it cannot work, and otherwise
// shows its screens in what the terminal has.
#include <string>

#include "tests/robustness/terminal_program.hpp"

namespace qw::test {

namespace {

struct RefusalCase {
    std::string name;
    std::string term;  // "" for unset
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class TerminalRefused : public TerminalProgramTest,
                        public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TerminalRefused, OneLineOnStandardErrorAndFailure) {
    const RefusalCase& c = GetParam();
    if (c.term.empty()) {
        environment.erase("TERM");
    } else {
        environment["TERM"] = c.term;
    }
    Launch();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 1);
    EXPECT_EQ(Stderr(), "quillwire: " + c.message + "\n");
    EXPECT_TRUE(TerminalRestored());
}

INSTANTIATE_TEST_SUITE_P(
    Terms, TerminalRefused,
    ::testing::Values(RefusalCase{"Unset", "", "TERM is not set"},
                      RefusalCase{"Dumb", "dumb", "terminal type \"dumb\" cannot move the cursor"},
                      RefusalCase{"Unknown", "no-such-terminal",
                                  "unknown terminal type \"no-such-terminal\""}),
    CaseName{});

// Standard input or output not a terminal: nothing to draw on.
struct RedirectCase {
    std::string name;
    std::string redirection;
};

void PrintTo(const RedirectCase& c, std::ostream* os) {
    *os << c.name;
}

class NotATerminal : public TerminalProgramTest,
                     public ::testing::WithParamInterface<RedirectCase> {};

TEST_P(NotATerminal, OneLineOnStandardErrorAndFailure) {
    Launch("", GetParam().redirection);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 1);
    EXPECT_EQ(Stderr(), "quillwire: needs a terminal\n");
    EXPECT_TRUE(TerminalRestored());
}

INSTANTIATE_TEST_SUITE_P(Redirected, NotATerminal,
                         ::testing::Values(RedirectCase{"InputFromAFile", "< /dev/null"},
                                           RedirectCase{"OutputToAFile", "> /dev/null"}),
                         CaseName{});

class TerminalShown : public TerminalProgramTest {
  protected:
    // The calculator over the server form: texts, a frame and colours on one screen.
    qw::test::ShownScreen ShowCalculator() {
        Launch();
        EXPECT_TRUE(Reach(Stage::Calculator));
        return tmux().Capture();
    }
    static bool AnyColour(const qw::test::ShownScreen& screen) {
        for (const auto& row : screen.rows) {
            for (const auto& cell : row) {
                if (cell.foreground != -1 || cell.background != -1) return true;
            }
        }
        return false;
    }
};

TEST_F(TerminalShown, NoColorShowsNoColours) {
    environment["NO_COLOR"] = "1";
    const auto screen = ShowCalculator();
    EXPECT_FALSE(AnyColour(screen)) << ScreenDump();
    ASSERT_TRUE(FinishFrom(Stage::Calculator));
    EXPECT_EQ(ExitStatus(), 0);
}

TEST_F(TerminalShown, ColoursWithoutNoColor) {
    const auto screen = ShowCalculator();
    EXPECT_TRUE(AnyColour(screen));
    ASSERT_TRUE(FinishFrom(Stage::Calculator));
    EXPECT_EQ(ExitStatus(), 0);
}

// Without UTF-8 only ASCII goes out: frames come from the terminal's line-drawing set.
TEST_F(TerminalShown, LocaleWithoutUtf8SendsOnlyAscii) {
    environment["LANG"] = "C";
    const auto screen = ShowCalculator();
    for (int row = 1; row <= static_cast<int>(screen.rows.size()); ++row) {
        for (int column = 1; column <= static_cast<int>(screen.rows[row - 1].size()); ++column) {
            EXPECT_LT(screen.At(row, column).ch, U'\x80') << "at " << row << ", " << column;
        }
    }
    EXPECT_TRUE(WaitForText("What server to send message to"));
    ASSERT_TRUE(FinishFrom(Stage::Calculator));
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_TRUE(TerminalRestored());
}

}  // namespace

}  // namespace qw::test
