// A part of the program run in a child of its own: what it says reaches the parent over the
// sockets, and its status (or that it threw) reaches the wait.
#include "base/process/forked_child.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>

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
}

}  // namespace
}  // namespace qw::base
