// RunCommand gives what a program printed and how it ended, and gives up on one that hangs.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/tmux_session.hpp"

namespace qw::test {
namespace {

TEST(RunCommand, GivesTheOutputAndTheExitStatus) {
    const CommandResult result = RunCommand({"sh", "-c", "printf 'one\\ntwo'; exit 3"});
    EXPECT_EQ(result.output, "one\ntwo");
    EXPECT_EQ(result.status, 3);
}

TEST(RunCommand, ASignalEndingIsOneHundredTwentyEightPlusTheSignal) {
    EXPECT_EQ(RunCommand({"sh", "-c", "kill -TERM $$"}).status, 128 + 15);
}

TEST(RunCommand, OneThatHangsIsKilledAndTheTestFailsSayingWhich) {
    const std::vector<std::string> hanging = {"sleep", "600"};
    CommandResult result;
    EXPECT_NONFATAL_FAILURE(result = RunCommand(hanging, 0.2),
                            "gave up on `sleep 600` after 0.2 s");
    EXPECT_EQ(result.status, -1);
    // Killed and reaped: this process has no child left.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace qw::test
