// A part of the program run in a child of its own: what it says reaches the parent over the
// sockets, and its status (or that it threw) reaches the wait; one still running at its
// deadline is killed; a detached one is nobody's child here and runs in a session of its own.
#include "base/process/forked_child.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

#include "tests/support/named_cases.hpp"

namespace qw::base {
namespace {

struct ChildCase {
    const char* name;
    int status;   // what the body returns
    bool throws;  // the body throws instead
    int expected;
};

void PrintTo(const ChildCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class ForkedChildTest : public ::testing::TestWithParam<ChildCase> {};

TEST_P(ForkedChildTest, TheChildsWordAndStatusReachTheParent) {
    const ChildCase& c = GetParam();
    std::optional<SocketEnds> ends = PacketSockets();
    ASSERT_TRUE(ends.has_value());
    const pid_t child = RunInChild([&] {
        ends->parent.Reset();
        if (c.throws) throw std::runtime_error("thrown in the child");
        const std::string word = "from the child";
        send(ends->child.Get(), word.data(), word.size(), 0);
        return c.status;
    });
    ASSERT_GT(child, 0);
    ends->child.Reset();
    char got[64] = {};
    // One packet, or the end of the child's side.
    const ssize_t size = recv(ends->parent.Get(), got, sizeof got, 0);
    const int waitStatus = AwaitChild(child);
    ASSERT_TRUE(WIFEXITED(waitStatus)) << waitStatus;
    EXPECT_EQ(WEXITSTATUS(waitStatus), c.expected);
    EXPECT_EQ(std::string(got, size > 0 ? static_cast<std::size_t>(size) : 0U),
              c.throws ? "" : "from the child");
}

INSTANTIATE_TEST_SUITE_P(Bodies, ForkedChildTest,
                         ::testing::Values(ChildCase{"EndsWell", 0, false, 0},
                                           ChildCase{"EndsWithItsOwnStatus", 3, false, 3},
                                           ChildCase{"Throws", 0, true, kChildThrew}),
                         qw::test::CaseName{});

TEST(ForkedChild, NoChildToWaitForIsSaid) {
    EXPECT_EQ(AwaitChild(getpid()), -1);
    EXPECT_EQ(AwaitChildUntil(getpid(), std::chrono::steady_clock::now()), -1);
}

struct DeadlineCase {
    const char* name;
    bool runsOn;  // the child waits for a signal instead of ending
    bool killed;  // SIGKILL at the deadline, else its own status 4
};

void PrintTo(const DeadlineCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class AwaitChildUntilTest : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(AwaitChildUntilTest, AChildStillRunningAtTheDeadlineIsKilled) {
    const DeadlineCase& c = GetParam();
    const pid_t child = RunInChild([&] {
        if (c.runsOn) pause();
        return 4;
    });
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() +
                          (c.runsOn ? std::chrono::milliseconds(50) : std::chrono::seconds(30));
    const int waitStatus = AwaitChildUntil(child, deadline);
    ASSERT_EQ(WIFSIGNALED(waitStatus), c.killed) << waitStatus;
    if (c.killed) {
        EXPECT_EQ(WTERMSIG(waitStatus), SIGKILL);
    } else {
        ASSERT_TRUE(WIFEXITED(waitStatus)) << waitStatus;
        EXPECT_EQ(WEXITSTATUS(waitStatus), 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Children, AwaitChildUntilTest,
                         ::testing::Values(DeadlineCase{"EndsBeforeTheDeadline", false, false},
                                           DeadlineCase{"RunsPastTheDeadline", true, true}),
                         qw::test::CaseName{});

// What the detached body found of itself, sent whole in one write.
struct DetachedFacts {
    pid_t parent = 0;
    pid_t session = 0;
    pid_t self = 0;
    bool streamsOnNull[3] = {};
};

// This process as no subreaper while it stands (an earlier test may have made it one), so
// that what leaves its children goes to another.
class NoSubreaper {
  public:
    NoSubreaper() {
        prctl(PR_GET_CHILD_SUBREAPER, &saved_);
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    ~NoSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, saved_); }
    NoSubreaper(const NoSubreaper&) = delete;
    NoSubreaper& operator=(const NoSubreaper&) = delete;

  private:
    int saved_ = 0;
};

TEST(ForkedChild, ADetachedBodyRunsApartFromThisProcess) {
    const NoSubreaper noSubreaper;
    std::optional<PipeEnds> pipe = Pipe();
    ASSERT_TRUE(pipe.has_value());
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    ASSERT_TRUE(RunDetached([&] {
        pipe->read.Reset();
        DetachedFacts facts;
        facts.parent = getppid();
        facts.session = getsid(0);
        facts.self = getpid();
        for (int fd = 0; fd < 3; ++fd) {
            struct stat info {};
            facts.streamsOnNull[fd] = fstat(fd, &info) == 0 && info.st_rdev == null.st_rdev;
        }
        (void)!write(pipe->write.Get(), &facts, sizeof facts);
    }));
    pipe->write.Reset();
    pollfd waiting{pipe->read.Get(), POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 10'000), 1);
    DetachedFacts facts;
    ASSERT_EQ(read(pipe->read.Get(), &facts, sizeof facts), static_cast<ssize_t>(sizeof facts));
    EXPECT_NE(facts.parent, getpid());
    EXPECT_EQ(facts.session, facts.self);
    for (int fd = 0; fd < 3; ++fd) EXPECT_TRUE(facts.streamsOnNull[fd]) << "descriptor " << fd;
    // Its parent, the forked one that ended at once or the reaper, is none to wait for here.
    errno = 0;
    EXPECT_EQ(waitpid(facts.parent, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace qw::base
