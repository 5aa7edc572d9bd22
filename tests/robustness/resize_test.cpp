// The terminal resized in every stage: larger, then too small (the notice), then back. The
// program shows the stage again each time it fits and goes on to an ordinary end.
#include <string>

#include "tests/robustness/terminal_program.hpp"

namespace qw::test {

namespace {

constexpr const char* kTooSmallNotice = "Quillwire needs a terminal of at least 80 x 24";

struct ResizeCase {
    std::string name;
    Stage stage;
};

void PrintTo(const ResizeCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ResizeCase> AllResizeCases() {
    std::vector<ResizeCase> cases;
    for (Stage stage : AllStages()) cases.push_back({StageName(stage), stage});
    return cases;
}

class Resized : public TerminalProgramTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(Resized, RedrawsWhenItFitsAndGoesOn) {
    const Stage stage = GetParam().stage;
    PrepareFor(stage, CommandPace::Held);
    Launch();
    ASSERT_TRUE(Reach(stage));
    const std::string marker = StageMarker(stage);

    ClearPane();
    tmux().Resize(100, 30);
    EXPECT_TRUE(WaitForText(marker));
    ClearPane();
    tmux().Resize(60, 20);
    EXPECT_TRUE(WaitForText(kTooSmallNotice));
    EXPECT_EQ(ScreenDump().find(marker), std::string::npos);
    ClearPane();
    tmux().Resize(80, 25);
    EXPECT_TRUE(WaitForText(marker));

    ASSERT_TRUE(FinishFrom(stage));
    EXPECT_EQ(ExitStatus(), stage == Stage::ErrorExit ? 1 : 0);
    EXPECT_TRUE(TerminalRestored());
}

INSTANTIATE_TEST_SUITE_P(EveryStage, Resized, ::testing::ValuesIn(AllResizeCases()), CaseName{});

}  // namespace

}  // namespace qw::test
