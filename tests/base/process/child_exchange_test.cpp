// A child fed through its input pipe and read on both outputs within one deadline.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "base/process/process.hpp"

namespace qw::base {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Passed to every Start here, so the scripts' tools are not looked up through whatever PATH the
// test was run with.
const std::map<std::string, std::string> kPlainPath = {{"PATH", "/usr/bin:/bin"}};
constexpr auto kGenerous = std::chrono::seconds(20);  // never reached by a program that ends

class ChildExchangeTest : public ::testing::Test {
  protected:
    // A write to a program that has stopped reading fails instead of ending the test.
    void SetUp() override { savedPipe_ = signal(SIGPIPE, SIG_IGN); }
    // The disposition belongs to the whole process, so tests run after this one would inherit it
    // if it were not put back.
    void TearDown() override { signal(SIGPIPE, savedPipe_); }

    // Both pipes are switched on whatever the caller passed; other options, such as the directory,
    // are kept. A failed start is recorded and null returned, so callers must check the result
    // before using it.
    static std::unique_ptr<ChildProcess> StartShell(const std::string& script,
                                                    ChildProcess::Options options = {}) {
        options.inputPipe = true;
        options.errorPipe = true;
        ChildProcess::StartFailure failure;
        auto child = ChildProcess::Start({"sh", "-c", script}, kPlainPath, options, failure);
        // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a
        // function that returns one.
        EXPECT_NE(child, nullptr) << failure.errnoValue;
        return child;
    }

  private:
    sighandler_t savedPipe_ = SIG_DFL;
};

// More than a pipe holds, so feeding and reading must go on side by side.
std::string LongInput() {
    std::string text;
    // The size is tested before each append, so the text ends on a whole line just past 300000
    // bytes, still under the 1 << 20 cap of the case that echoes it. Numbered lines make a lost or
    // repeated stretch show.
    for (int line = 0; text.size() < 300000; ++line) text += std::to_string(line) + "\n";
    return text;
}

// The expected output and error are what remains after the caps: 200000 zero bytes under a cap of
// 1000 leave 1000.
struct ExchangeCase {
    const char* what;
    const char* script;
    std::string input;
    std::size_t outputCap;
    std::size_t errorCap;
    std::string output;
    std::string error;
    int status;
};

TEST_F(ChildExchangeTest, FeedsTheInputAndTakesBothOutputsApart) {
    const std::string input = LongInput();
    // Zero bytes are built by count, since a string made from a literal would stop at the first
    // one. In the case that stops reading, printf takes no input, so feeding the rest meets a
    // closed pipe.
    const ExchangeCase cases[] = {
        // cat ends only once its input is closed.
        {"input fed whole, then closed", "cat", input, 1 << 20, 64, input, "", 0},
        {"output and error apart", "printf out; printf err >&2; exit 3", "", 64, 64, "out", "err",
         3},
        {"beyond the caps dropped, the program not held up",
         "head -c 200000 /dev/zero; head -c 200000 /dev/zero >&2; printf end >&2", "", 1000, 10,
         std::string(1000, '\0'), std::string(10, '\0'), 0},
        {"a program that stops reading", "head -c 1 >/dev/null; exec printf read", input, 64, 64,
         "read", "", 0},
        {"nothing to feed: input closed at once", "cat; printf ended >&2", "", 64, 64, "", "ended",
         0},
    };
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto child = StartShell(c.script);
        ASSERT_NE(child, nullptr);
        const ChildProcess::Exchanged exchanged =
            child->Exchange(c.input, {Clock::now() + kGenerous, c.outputCap, c.errorCap});
        EXPECT_FALSE(exchanged.timedOut);
        EXPECT_EQ(exchanged.status, c.status);
        // Sizes first, then a bare comparison: a mismatch prints two numbers and not 300000 bytes
        // of text.
        EXPECT_EQ(exchanged.output.size(), c.output.size());
        EXPECT_TRUE(exchanged.output == c.output);
        EXPECT_EQ(exchanged.error, c.error);
    }
}

// Whatever the program started in its group holds the test's pipe too: the pipe ends only
// when every one of them is gone.
TEST_F(ChildExchangeTest, TheDeadlineEndsTheWholeGroup) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    UniqueFd heldRead(fds[0]);
    UniqueFd heldWrite(fds[1]);
    ChildProcess::Options options;
    options.inputPipe = true;
    // The shell and the sleep it puts in the background both inherit this write end as their error
    // stream.
    options.errorFd = heldWrite.Get();
    ChildProcess::StartFailure failure;
    auto child = ChildProcess::Start({"sh", "-c", "sleep 60 & printf started; exec sleep 60"},
                                     kPlainPath, options, failure);
    ASSERT_NE(child, nullptr);
    // While the test kept its own write end open, the read end could never report the end.
    heldWrite.Reset();
    const auto start = Clock::now();
    const ChildProcess::Exchanged exchanged =
        child->Exchange("unread", {start + milliseconds(300), 64, 64});
    EXPECT_TRUE(exchanged.timedOut);
    EXPECT_GE(Clock::now() - start, milliseconds(300));
    // 128 plus the signal number, here 137, as a shell reports a program killed by a signal.
    EXPECT_EQ(exchanged.status, 128 + SIGKILL);
    EXPECT_EQ(exchanged.output, "started");
    pollfd ended{heldRead.Get(), POLLIN, 0};
    // Closing the last write end wakes poll with POLLHUP; the read of 0 bytes below then tells the
    // end from data. Ten seconds is far short of the sleeps' sixty, so they cannot pass by ending
    // themselves.
    ASSERT_EQ(poll(&ended, 1, 10000), 1) << "a process of the group outlived the deadline";
    char byte = 0;
    EXPECT_EQ(read(heldRead.Get(), &byte, 1), 0);
}

struct AwaitCase {
    const char* what;
    const char* script;
    // Chooses the deadline, 20 seconds or 200 milliseconds, and is also the result expected of
    // AwaitEnd.
    bool endsByItself;
    int status;
};

TEST_F(ChildExchangeTest, AwaitingTheEndEndsAProgramThatRunsOn) {
    const AwaitCase cases[] = {
        {"ends in time", "exit 4", true, 4},
        {"runs on past the deadline", "exec sleep 60", false, 128 + SIGKILL},
    };
    for (const AwaitCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto child = StartShell(c.script);
        ASSERT_NE(child, nullptr);
        const auto deadline = Clock::now() + (c.endsByItself ? kGenerous : milliseconds(200));
        EXPECT_EQ(child->AwaitEnd(deadline), c.endsByItself);
        EXPECT_EQ(child->Reap(), c.status);
    }
}

TEST_F(ChildExchangeTest, StartsInTheDirectoryGiven) {
    ChildProcess::Options options;
    options.directory = "/";
    auto child = StartShell("pwd", options);
    ASSERT_NE(child, nullptr);
    const ChildProcess::Exchanged exchanged =
        child->Exchange("", {Clock::now() + kGenerous, 64, 64});
    EXPECT_EQ(exchanged.output, "/\n");
    EXPECT_EQ(exchanged.status, 0);
}

// The input pipe can be written by the caller itself, and closing it is the input's end.
TEST_F(ChildExchangeTest, TheCallerMayWriteTheInputItself) {
    auto child = StartShell("tr a-z A-Z");
    ASSERT_NE(child, nullptr);
    ASSERT_GE(child->InputFd(), 0);
    // Five bytes fit in an empty pipe, so this write completes whether or not tr is reading yet.
    ASSERT_EQ(write(child->InputFd(), "quill", 5), 5);
    child->CloseInput();
    EXPECT_EQ(child->InputFd(), -1);
    const ChildProcess::Exchanged exchanged =
        child->Exchange("", {Clock::now() + kGenerous, 64, 64});
    EXPECT_EQ(exchanged.output, "QUILL");
    EXPECT_FALSE(exchanged.timedOut);
}

}  // namespace
}  // namespace qw::base
