// Finding a program on a PATH the way the system's exec functions do, without a shell.
#include "base/process/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qw::base {
namespace {

namespace fs = std::filesystem;

class FindOnPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qw-path-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        for (const char* sub : {"a", "b", "c"}) fs::create_directory(dir / sub);
        MakeFile(dir / "a" / "plain", fs::perms::owner_read | fs::perms::owner_write);
        MakeFile(dir / "b" / "plain", fs::perms::owner_all);
        MakeFile(dir / "b" / "tool", fs::perms::owner_all);
        fs::create_directory(dir / "a" / "tool");  // a directory is no program
        savedCwd = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(savedCwd);
        fs::remove_all(dir);
    }
    static void MakeFile(const fs::path& path, fs::perms perms) {
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, perms);
    }
    std::string In(const char* sub) const { return (dir / sub).string(); }

    fs::path dir, savedCwd;
};

TEST_F(FindOnPathTest, SkipsWhatCannotRunAndTakesTheFirstThatCan) {
    std::string path = In("a") + ":" + In("b");
    EXPECT_EQ(FindOnPath("plain", path, "/"), In("b") + "/plain");
    EXPECT_EQ(FindOnPath("tool", path, "/"), In("b") + "/tool");
    EXPECT_EQ(FindOnPath("tool", In("c"), "/"), "");
    EXPECT_EQ(FindOnPath("", path, "/"), "");
}

// Empty and relative entries count from the directory the user started in, whatever the
// current directory is by then; the result names the file wherever the program moves.
TEST_F(FindOnPathTest, EmptyAndRelativeEntriesCountFromTheStartDirectory) {
    fs::current_path(dir / "b");  // holds a tool too: it must not be found through ""
    const std::string start = In("c");
    MakeFile(dir / "c" / "here", fs::perms::owner_all);
    fs::create_directory(dir / "c" / "sub");
    MakeFile(dir / "c" / "sub" / "deeper", fs::perms::owner_all);
    EXPECT_EQ(FindOnPath("tool", In("c") + "::" + In("a"), start), "");
    EXPECT_EQ(FindOnPath("here", In("a") + "::", start), start + "/here");
    EXPECT_EQ(FindOnPath("deeper", "sub", start), start + "/sub/deeper");
    EXPECT_EQ(FindOnPath("tool", "", start), "");  // an empty PATH is one empty entry
    EXPECT_EQ(FindOnPath("here", "", start), start + "/here");
}

TEST_F(FindOnPathTest, ANameWithASlashIsTakenAsItIs) {
    EXPECT_EQ(FindOnPath(In("b") + "/tool", "", "/"), In("b") + "/tool");
    EXPECT_EQ(FindOnPath(In("a") + "/plain", In("b"), "/"), "");
    EXPECT_EQ(FindOnPath("b/tool", "", dir.string()), In("b") + "/tool");
}

const std::map<std::string, std::string> kPlainPath = {{"PATH", "/usr/bin:/bin"}};

// A program that closes its output and runs on: the waiter sleeps until it ends, it does
// not wake again and again on the ended pipe.
TEST(ChildProcess, OnceItsOutputHasEndedOnlyItsEndWakes) {
    ChildProcess::StartFailure failure;
    auto child = ChildProcess::Start({"sh", "-c", "exec >/dev/null 2>&1; exec sleep 60"},
                                     kPlainPath, {}, failure);
    ASSERT_NE(child, nullptr);
    if (child->WakeFd() < 0) GTEST_SKIP() << "no pidfd_open here (valgrind has none)";
    std::string output;
    pollfd wake{child->WakeFd(), POLLIN, 0};
    for (int i = 0; i < 100 && child->ReadOutput(output); ++i) poll(&wake, 1, 100);
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    EXPECT_FALSE(child->HasEnded());
    child->EndGroup();
    EXPECT_EQ(poll(&wake, 1, 10000), 1);
    EXPECT_TRUE(child->HasEnded());
    EXPECT_EQ(child->Reap(), 128 + SIGKILL);
}

// Past the limit the program is stopped by SIGXFSZ; the file holds exactly the limit.
TEST(ChildProcess, AFileSizeLimitStopsAProgramWritingOn) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ChildProcess::StartFailure failure;
    ChildProcess::Options options;
    options.outputFd = fileno(file);
    options.fileSizeLimit = 64 * 1024;
    auto child = ChildProcess::Start({"sh", "-c", "head -c 1000000 /dev/zero; echo $? >&2"},
                                     kPlainPath, options, failure);
    ASSERT_NE(child, nullptr);
    std::string errors;
    while (child->ReadOutput(errors)) {
        pollfd output{child->OutputFd(), POLLIN, 0};
        poll(&output, 1, 1000);
    }
    EXPECT_EQ(child->Reap(), 0);
    EXPECT_TRUE(errors.ends_with("\n" + std::to_string(128 + SIGXFSZ) + "\n")) << errors;
    struct stat info {};
    ASSERT_EQ(fstat(fileno(file), &info), 0);
    EXPECT_EQ(info.st_size, 64 * 1024);
    std::fclose(file);
    rlimit own{};  // the program's own limit is as it was
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &own), 0);
    EXPECT_NE(own.rlim_cur, static_cast<rlim_t>(64 * 1024));
}

// A file system of the test's own, small enough that a command writing past the cap would
// fill it; mounting needs root.
class SmallFileSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qw-cap-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        if (mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
        rmdir(dir_.c_str());
    }
    std::string dir_;
    bool mounted_ = false;
};

// The review's attacks on the list command's cap: a command that raises its own limit, and
// one that ignores the signal and never ends. Each is held at the cap and ended there.
TEST_F(SmallFileSystem, TheOutputCapHoldsAndEndsTheCommandThere) {
    constexpr long long kCap = 256 * 1024;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"raises its limit", "ulimit -f unlimited; head -c 12000000 /dev/zero"},
        {"raises it, ignores the signal, never ends",
         "trap '' XFSZ; ulimit -f unlimited; head -c 12000000 /dev/zero; exec sleep 600"},
        {"writes on and on", "trap '' XFSZ; while :; do echo xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx; done"},
    };
    for (const auto& [label, script] : cases) {
        SCOPED_TRACE(label);
        const std::string name = dir_ + "/list";
        UniqueFd file(open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        ASSERT_TRUE(file.Valid());
        ChildProcess::StartFailure failure;
        ChildProcess::Options options;
        options.outputFd = file.Get();
        options.fileSizeLimit = kCap;
        auto child = ChildProcess::Start({"sh", "-c", script}, kPlainPath, options, failure);
        ASSERT_NE(child, nullptr);
        ASSERT_GE(child->WakeFd(), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string errors;
        while (!child->HasEnded() && std::chrono::steady_clock::now() < deadline) {
            child->ReadOutput(errors);
            pollfd wake{child->WakeFd(), POLLIN, 0};
            poll(&wake, 1, 1000);
        }
        EXPECT_TRUE(child->HasEnded()) << "still running at the cap; it said: " << errors;
        struct stat info {};
        ASSERT_EQ(fstat(file.Get(), &info), 0);
        EXPECT_EQ(info.st_size, kCap) << errors;
        unlink(name.c_str());
    }
    rlimit own{};  // the program's own hard limit is as it was
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &own), 0);
    EXPECT_NE(own.rlim_max, static_cast<rlim_t>(kCap));
}

// A copy of the program, forked, runs a command whose child moves into a session of its
// own and outlives it; the copy tells the test that child's pid and exits.
pid_t RunEscapingCommandAndExit(int report) {
    const pid_t program = fork();
    if (program != 0) return program;
    ChildProcess::StartFailure failure;
    auto child = ChildProcess::Start(
        {"sh", "-c", "setsid sh -c 'echo $$; exec sleep 600' >&2 </dev/null & wait $!"}, kPlainPath,
        {}, failure);
    if (!child) _exit(2);
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        child->ReadOutput(said);
        pollfd output{child->OutputFd(), POLLIN, 0};
        poll(&output, 1, 1000);
    }
    // The command ends, and its group with it; the child in its own session is left.
    child->EndGroup();
    child->Reap();
    const pid_t escaped = static_cast<pid_t>(std::atol(said.c_str()));
    if (write(report, &escaped, sizeof escaped) != sizeof escaped) _exit(3);
    child.reset();
    std::exit(0);  // as the program ends: what it inherited goes with it
}

TEST(ChildProcess, NothingACommandStartsOutlivesTheProgram) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    UniqueFd reportRead(fds[0]);
    UniqueFd reportWrite(fds[1]);
    const pid_t program = RunEscapingCommandAndExit(reportWrite.Get());
    ASSERT_GT(program, 0);
    reportWrite.Reset();
    pid_t escaped = 0;
    ASSERT_EQ(read(reportRead.Get(), &escaped, sizeof escaped),
              static_cast<ssize_t>(sizeof escaped));
    int status = -1;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GT(escaped, 1);
    // Gone and reaped: no process of that number is left, not even a zombie.
    const int left = static_cast<int>(syscall(SYS_pidfd_open, escaped, 0));
    const int error = errno;
    EXPECT_LT(left, 0) << "the escaped process " << escaped << " outlived the program";
    if (left >= 0) {
        kill(escaped, SIGKILL);
        close(left);
    } else {
        EXPECT_EQ(error, ESRCH);
    }
}

TEST(EnvironmentStrings, AreNameEqualsValue) {
    EXPECT_EQ(EnvironmentStrings({{"A", "1"}, {"PATH", "/x:/y"}, {"E", ""}}),
              (std::vector<std::string>{"A=1", "E=", "PATH=/x:/y"}));
}

}  // namespace
}  // namespace qw::base
