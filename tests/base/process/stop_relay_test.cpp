// A stop signal that reaches a process with a relay standing also reaches the group it
// relays to, and still ends the process itself; with no group given, it reaches none.
#include "base/process/stop_relay.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/process/forked_child.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::base {
namespace {

struct RelayCase {
    const char* name;
    bool relayed;    // the relay is given the group
    bool groupEnds;  // the group's process ends with the stop
};

void PrintTo(const RelayCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class StopRelayTest : public ::testing::TestWithParam<RelayCase> {};

// Whether the pipe's other ends have all closed within the time.
bool EndedWithin(int fd, int milliseconds) {
    pollfd waiting{fd, POLLIN, 0};
    char byte = 0;
    return poll(&waiting, 1, milliseconds) == 1 && read(fd, &byte, 1) == 0;
}

TEST_P(StopRelayTest, TheStopReachesTheRelayedGroup) {
    const RelayCase& c = GetParam();
    std::optional<PipeEnds> pipe = Pipe();
    ASSERT_TRUE(pipe.has_value());
    // The relaying process, and in a group of its own the process relayed to: that one holds
    // the pipe open for as long as it runs.
    const pid_t relaying = RunInChild([&] {
        pipe->read.Reset();
        StopRelay relay;
        const pid_t grouped = RunInChild([] {
            setpgid(0, 0);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            signal(SIGTERM, SIG_DFL);
            pause();
            return 0;
        });
        setpgid(grouped, grouped);
        relay.RelayTo(c.relayed ? grouped : 0);
        (void)!write(pipe->write.Get(), &grouped, sizeof grouped);
        pipe->write.Reset();
        pause();
        return 0;
    });
    ASSERT_GT(relaying, 0);
    pipe->write.Reset();
    pid_t grouped = 0;
    pollfd waiting{pipe->read.Get(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 10'000), 1);
    ASSERT_EQ(read(pipe->read.Get(), &grouped, sizeof grouped),
              static_cast<ssize_t>(sizeof grouped));
    ASSERT_EQ(kill(relaying, SIGTERM), 0);
    const int waitStatus = AwaitChild(relaying);
    ASSERT_TRUE(WIFSIGNALED(waitStatus)) << waitStatus;
    EXPECT_EQ(WTERMSIG(waitStatus), SIGTERM);
    EXPECT_EQ(EndedWithin(pipe->read.Get(), c.groupEnds ? 10'000 : 200), c.groupEnds);
    kill(-grouped, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Relays, StopRelayTest,
                         ::testing::Values(RelayCase{"ToTheGroup", true, true},
                                           RelayCase{"ToNone", false, false}),
                         qw::test::CaseName{});

}  // namespace
}  // namespace qw::base
