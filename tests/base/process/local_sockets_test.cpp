// Sockets at a path: what one process sends reaches the one listening there, and a path
// nobody listens at, or one too long for a socket, is refused with its reason.
#include "base/process/local_sockets.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/named_cases.hpp"

namespace qw::base {
namespace {

namespace fs = std::filesystem;

class LocalSocketsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A short folder, whatever TMPDIR says: a socket's whole path has 107 bytes.
        std::string pattern = "/tmp/qw-sockets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string At(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

TEST_F(LocalSocketsTest, WhatIsSentReachesTheListener) {
    const UniqueFd listener = ListeningSocket(At("s"));
    ASSERT_TRUE(listener.Valid()) << errno;
    int error = 0;
    const UniqueFd client = ConnectedSocket(At("s"), error);
    ASSERT_TRUE(client.Valid()) << error;
    const UniqueFd served = AcceptedSocket(listener.Get());
    ASSERT_TRUE(served.Valid()) << errno;
    ASSERT_EQ(write(client.Get(), "ping", 4), 4);
    char got[8] = {};
    ASSERT_EQ(read(served.Get(), got, sizeof got), 4);
    EXPECT_EQ(std::string(got, 4), "ping");
}

TEST_F(LocalSocketsTest, APathAlreadyListenedAtIsNotTakenAgain) {
    const UniqueFd first = ListeningSocket(At("s"));
    ASSERT_TRUE(first.Valid()) << errno;
    EXPECT_FALSE(ListeningSocket(At("s")).Valid());
    EXPECT_EQ(errno, EADDRINUSE);
}

struct RefusalCase {
    const char* name;
    int nameLength;   // of the socket's file name in the test's directory
    bool leftBehind;  // a socket was listening there and has been closed
    int expectedError;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class RefusedConnectionTest : public LocalSocketsTest,
                              public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedConnectionTest, SaysWhy) {
    const RefusalCase& c = GetParam();
    const std::string path = At(std::string(static_cast<std::size_t>(c.nameLength), 's'));
    if (c.leftBehind) {
        ASSERT_TRUE(ListeningSocket(path).Valid()) << errno;
    }
    int error = 0;
    EXPECT_FALSE(ConnectedSocket(path, error).Valid());
    EXPECT_EQ(error, c.expectedError);
    EXPECT_EQ(FitsSocketPath(path), c.expectedError != EINVAL);
}

INSTANTIATE_TEST_SUITE_P(Paths, RefusedConnectionTest,
                         ::testing::Values(RefusalCase{"NobodyThere", 1, false, ENOENT},
                                           RefusalCase{"ItsListenerClosed", 1, true, ECONNREFUSED},
                                           RefusalCase{"TooLongForASocket", 120, false, EINVAL}),
                         qw::test::CaseName{});

TEST_F(LocalSocketsTest, TheLongestPathFitsAndOneMoreDoesNot) {
    const std::string base = At("");
    const std::string longest = base + std::string(kLongestSocketPath - base.size(), 'x');
    EXPECT_TRUE(FitsSocketPath(longest));
    EXPECT_TRUE(ListeningSocket(longest).Valid()) << errno;
    EXPECT_FALSE(FitsSocketPath(longest + "x"));
    EXPECT_FALSE(ListeningSocket(longest + "x").Valid());
    EXPECT_EQ(errno, ENAMETOOLONG);
}

}  // namespace
}  // namespace qw::base
