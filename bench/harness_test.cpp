// The benchmark harness's own pieces: if these are wrong, every figure it prints is wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/figures.hpp"
#include "bench/login_names.hpp"
#include "bench/proc_stats.hpp"
#include "bench/pty_session.hpp"
#include "bench/syscall_count.hpp"

namespace qw::bench {
namespace {

// The short key "voluntary_ctxt_switches" is also the tail of the "nonvoluntary" one, so a plain
// search for the text could take the wrong line.
TEST(ProcText, StatusValueMatchesTheWholeKey) {
    const std::string status =
        "Name:\tdialog\nVmHWM:\t    3344 kB\nvoluntary_ctxt_switches:\t12\n"
        "nonvoluntary_ctxt_switches:\t3\n";
    EXPECT_EQ(StatusValue(status, "VmHWM"), 3344);
    EXPECT_EQ(StatusValue(status, "voluntary_ctxt_switches"), 12);
    EXPECT_EQ(StatusValue(status, "nonvoluntary_ctxt_switches"), 3);
    // This is the end of two keys but the whole of neither, so there must be no value.
    EXPECT_EQ(StatusValue(status, "ctxt_switches"), std::nullopt);
    EXPECT_EQ(StatusValue(status, "Name"), std::nullopt);  // not a number
}

TEST(ProcText, StatCpuCountsFieldsAfterTheCommandName) {
    // utime 250 and stime 50 ticks, behind a name with blanks and parentheses.
    const std::string stat =
        "4242 (a (b) c) S 1 4242 4242 0 -1 4194560 100 0 0 0 250 50 0 0 20 0 1 0 99 1 1";
    // The name itself holds a closing parenthesis, so the fields count from the last one. 250 + 50
    // = 300 ticks, at 100 a second, make 3.0 seconds.
    EXPECT_DOUBLE_EQ(StatCpuSeconds(stat, 100).value(), 3.0);
    EXPECT_EQ(StatCpuSeconds("4242 (x) S 1 2", 100), std::nullopt);  // cut short
    EXPECT_EQ(StatCpuSeconds("no parenthesis", 100), std::nullopt);
}

TEST(ProcText, SchedstatGivesNanoseconds) {
    // The first of the three numbers is the time on the CPU: 1500000000 ns are 1.5 s.
    EXPECT_DOUBLE_EQ(SchedstatCpuSeconds("1500000000 200 7\n").value(), 1.5);
    EXPECT_EQ(SchedstatCpuSeconds(""), std::nullopt);
}

// PATH is handed on so that the shells find sleep, stty and head; an unset one becomes empty, as a
// string cannot be built from null. GREETING shows, in the first-frame test, that the environment
// reaches the child.
std::vector<std::string> ShellEnvironment() {
    const char* path = std::getenv("PATH");
    return {std::string("PATH=") + (path ? path : ""), "GREETING=hello"};
}

TEST(ProcSampling, SleepingProcessIsStillAndBusyOneIsNot) {
    // A shell waiting for its sleep: no CPU, no wake-ups. A shell in an endless loop: CPU.
    PtySession sleeper({"sh", "-c", "printf go; sleep 5"}, ShellEnvironment(), Geometry{});
    PtySession spinner({"sh", "-c", "printf go; while :; do :; done"}, ShellEnvironment(),
                       Geometry{});
    // Each shell prints "go" first, and waiting for that and the silence after it keeps the cost
    // of starting out of the samples.
    sleeper.Settle(sleeper.Started(), Millis(100), Millis(3000));
    spinner.Settle(spinner.Started(), Millis(100), Millis(3000));
    auto sleeperBefore = SampleProcess(sleeper.Pid());
    auto spinnerBefore = SampleProcess(spinner.Pid());
    // This wait is the measured interval for both shells, and so must agree with the 0.3 seconds
    // given to IdleBetween below.
    sleeper.Drain(Millis(300));
    auto still = IdleBetween(sleeperBefore, SampleProcess(sleeper.Pid()), 0.3);
    auto busy = IdleBetween(spinnerBefore, SampleProcess(spinner.Pid()), 0.3);

    EXPECT_TRUE(sleeperBefore.ok);
    EXPECT_GT(sleeperBefore.peakRssKb, 0);
    // The shell has already run by now, so zeros here would mean that the figures were never read,
    // and the quiet result below would prove nothing.
    EXPECT_GT(sleeperBefore.cpuSeconds, 0);
    EXPECT_GT(sleeperBefore.wakeups, 0);
    EXPECT_TRUE(IdleQuiet(still)) << still.cpuPercent << " % " << still.wakeups << " wake-ups";
    // An endless loop takes nearly a whole core when it has one to itself; the low bound still
    // holds when it must share.
    EXPECT_GT(busy.cpuPercent, 20);
}

TEST(ProcSampling, GoneProcessIsNotOk) {
    PtySession session({"sh", "-c", "exit 0"}, ShellEnvironment(), Geometry{});
    session.Stop();
    EXPECT_FALSE(SampleProcess(session.Pid()).ok);
}

TEST(IdleTarget, StrictBelowATenthOfAPercentAndNoWakeup) {
    struct Case {
        double cpuPercent;
        long wakeups;
        bool ok;
        bool quiet;
    };
    // The third case sits exactly on the limit and must fail. The last has perfect figures from a
    // failed sample, and must fail as well.
    const Case cases[] = {
        {0.0, 0, true, true},  {0.099, 0, true, true}, {0.1, 0, true, false},
        {0.0, 1, true, false}, {0.0, 0, false, false},
    };
    for (const auto& c : cases) {
        IdleFigures idle;
        idle.cpuPercent = c.cpuPercent;
        idle.wakeups = c.wakeups;
        idle.ok = c.ok;
        EXPECT_EQ(IdleQuiet(idle), c.quiet) << c.cpuPercent << " " << c.wakeups;
    }
}

TEST(IdleTarget, TimedWaitMayWakeOncePerTick) {
    IdleFigures idle;
    idle.ok = true;
    idle.seconds = 1.0;  // 18.2 ticks, and the one under way
    idle.wakeups = 19;
    // 1.0 / 0.0549254 is 18.2, and one more makes 19.2: 19 wake-ups fit and 20 do not.
    EXPECT_TRUE(WithinOneWakeupPerTick(idle));
    idle.wakeups = 20;
    EXPECT_FALSE(WithinOneWakeupPerTick(idle));
    // No wake-ups at all would pass on the count alone, so only the failed sample can make this
    // false.
    idle.ok = false;
    idle.wakeups = 0;
    EXPECT_FALSE(WithinOneWakeupPerTick(idle));
}

TEST(IdleTarget, FiguresPerSecondFromTwoSamples) {
    ProcessSample before{1.0, 10, 100, true};
    ProcessSample after{1.01, 30, 100, true};
    auto idle = IdleBetween(before, after, 5.0);
    // 0.01 s of CPU over 5 s is 0.2 %. The comparison allows a small error because 1.01 - 1.0 is
    // not exact in binary.
    EXPECT_NEAR(idle.cpuPercent, 0.2, 1e-9);
    EXPECT_EQ(idle.wakeups, 20);
    // 30 - 10 = 20 wake-ups over 5 s make 4 a second.
    EXPECT_DOUBLE_EQ(idle.wakeupsPerSecond, 4.0);
    EXPECT_DOUBLE_EQ(idle.seconds, 5.0);
    after.ok = false;  // the process went away
    EXPECT_FALSE(IdleBetween(before, after, 5.0).ok);
}

TEST(Summaries, MedianOfOddEvenAndNone) {
    // The values come unsorted, so a median that only took the middle one would give 1.
    EXPECT_DOUBLE_EQ(Median({5, 1, 3}), 3);
    EXPECT_DOUBLE_EQ(Median({4, 1, 3, 2}), 2.5);
    EXPECT_DOUBLE_EQ(Median({}), 0);
}

TEST(Summaries, SpreadIsHalfTheDistanceBetweenTheQuartiles) {
    Samples samples;
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0}) samples.Add(v);
    samples.Add(-1);  // a missing figure is left out
    EXPECT_DOUBLE_EQ(samples.Mid(), 3);
    // The quartiles of 1 to 5 are 2 and 4, two apart, so the spread is 1. Had the -1 been kept,
    // the median would be 2.5.
    EXPECT_DOUBLE_EQ(samples.Spread(), 1);
    EXPECT_DOUBLE_EQ(Samples{}.Spread(), 0);
}

TEST(Summaries, StraceSummaryGivesItsTotalOfCalls) {
    // The errors column is blank for poll and filled for read, so the name is not always the same
    // number of words along the line; the calls are always the fourth.
    const char* summary =
        "% time     seconds  usecs/call     calls    errors syscall\n"
        "------ ----------- ----------- --------- --------- ----------------\n"
        " 60.00    0.000300          15        20           poll\n"
        " 40.00    0.000200          10        40         1 read\n"
        "------ ----------- ----------- --------- --------- ----------------\n"
        "100.00    0.000500           8        60         1 total\n";
    EXPECT_EQ(SummaryTotalCalls(summary), 60);
    // When strace cannot attach, its message takes the place of the table, and it must not be read
    // as a count of 0.
    EXPECT_EQ(SummaryTotalCalls("strace: attach: ptrace(PTRACE_SEIZE, 1): denied\n"), std::nullopt);
    const std::map<std::string, long> byName{{"poll", 20}, {"read", 40}};
    // The "total" line must not turn up as a system call of that name.
    EXPECT_EQ(SummaryCallsByName(summary), byName);
    EXPECT_TRUE(SummaryCallsByName("strace: attach: ptrace(PTRACE_SEIZE, 1): denied\n").empty());
}

TEST(Summaries, SilentPressesCountAsZeroBytesButNotAsLatency) {
    std::vector<Response> responses{{100, 1.0, 2.0}, {0, -1, -1}, {300, 3.0, 4.0}};
    auto figures = Summarise(responses);
    EXPECT_EQ(figures.presses, 3);
    EXPECT_EQ(figures.silent, 1);
    // The silent press counts here: the median of 0, 100 and 300 is 100. Without it, it would be
    // 200.
    EXPECT_DOUBLE_EQ(figures.bytes, 100);
    // Only the two answered presses have times: 1 and 3 give 2, and the last bytes at 2 and 4 give
    // 3.
    EXPECT_DOUBLE_EQ(figures.firstMs, 2.0);
    EXPECT_DOUBLE_EQ(figures.lastMs, 3.0);
}

TEST(Summaries, RatioIsToTheBetterPeer) {
    // 114 / 228 = 0.5, with the smaller peer in either place.
    EXPECT_DOUBLE_EQ(RatioToBetter(114, 424, 228), 0.5);
    EXPECT_DOUBLE_EQ(RatioToBetter(114, 228, 424), 0.5);
    EXPECT_LT(RatioToBetter(10, -1, 228), 0);  // a peer not measured: no ratio
    // A peer at zero is matched only by zero, which counts as level.
    EXPECT_DOUBLE_EQ(RatioToBetter(0, 0, 5), 1.0);
    EXPECT_LT(RatioToBetter(3, 0, 5), 0);  // nothing to divide by
}

TEST(PtySessionRun, FirstFrameWaitsPastALateStartAndEndsOnSilence) {
    // Silent for longer than the quiet time, then two bursts closer together than it.
    PtySession session({"sh", "-c",
                        "sleep 0.3; printf '%s' \"$GREETING\"; sleep 0.05; printf xy; "
                        "sleep 5"},
                       ShellEnvironment(), Geometry{});
    // The first 300 ms of silence are longer than the quiet time of 150 and must not end the
    // frame; the 50 ms gap between the bursts is shorter and must not split it.
    auto frame = session.Settle(session.Started(), Millis(150), Millis(3000));
    EXPECT_TRUE(frame.settled);
    // "hello" and "xy" are 5 + 2 bytes.
    EXPECT_EQ(frame.bytes, 7u);
    EXPECT_EQ(session.Recent(), "helloxy");
    EXPECT_GE(frame.firstMs, 300);
    // The bursts are 50 ms apart by the shell's sleep; 40 leaves room for the first one being read
    // late.
    EXPECT_GE(frame.lastMs, frame.firstMs + 40);
}

TEST(PtySessionRun, TerminalHasTheRequestedSizeAndKeysArrive) {
    PtySession session(
        {"sh", "-c", "stty raw -echo; stty size; head -c 3 >/dev/null; printf done; sleep 5"},
        ShellEnvironment(), Geometry{25, 80});
    session.Settle(session.Started(), Millis(150), Millis(3000));
    // stty size prints the rows and then the columns.
    EXPECT_NE(session.Recent().find("25 80"), std::string::npos) << session.Recent();
    // head ends after exactly these three bytes, and only then is "done" printed. With echo off
    // the keys do not come back, so "done" is the whole answer.
    auto answer = session.Press("abc", Millis(150), Millis(3000));
    EXPECT_EQ(session.Recent(), "done");
    EXPECT_EQ(answer.bytes, 4u);
    session.Stop();
    EXPECT_TRUE(session.Exited());
}

TEST(PtySessionRun, SilentKeyGivesAnEmptyResponse) {
    PtySession session({"sh", "-c", "stty raw -echo; sleep 5"}, ShellEnvironment(), Geometry{});
    // Gives stty time to turn echo off; a key pressed before that would be echoed and counted as
    // an answer.
    session.Drain(Millis(100));
    auto answer = session.Press("x", Millis(50), Millis(200));
    EXPECT_EQ(answer.bytes, 0u);
    // A negative time marks that no byte came, so it cannot be mistaken for an instant answer.
    EXPECT_LT(answer.firstMs, 0);
}

TEST(Fixtures, UserListHasFourHeadingLinesThenNamesInColumns13To27) {
    std::FILE* pipe = popen("BENCH_USERS=100 " QW_BENCH_FIXTURES "/userlist", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, n);
    EXPECT_EQ(pclose(pipe), 0);

    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = output.find("\r\n", at)) != std::string::npos;
         at = end + 2)
        lines.push_back(output.substr(at, end - at));
    // 4 heading lines and 100 names.
    ASSERT_EQ(lines.size(), 104u);
    // The split above drops whatever follows the last CR LF, so the lines, with 2 bytes added for
    // each ending, make up the whole output only if nothing was left over.
    EXPECT_EQ(output.size(), [&] {
        std::size_t total = 0;
        for (const auto& line : lines) total += line.size() + 2;
        return total;
    }()) << "every line ends in CR LF";
    // Counting from 0, offset 12 is column 13, and 15 characters reach column 27; shorter names
    // are filled up with blanks.
    EXPECT_EQ(lines[4].substr(12, 15), "USER001        ");
    EXPECT_EQ(lines[103].substr(12, 15), "USER100        ");
}

TEST(Fixtures, UserListTakesTheNamesOfItsFileUpToItsCount) {
    std::string pattern = ::testing::TempDir() + "qw-names-XXXXXX";
    // mkstemp writes the chosen name over the X's in place, so path and pattern both hold the real
    // name afterwards.
    char* path = pattern.data();
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string names = "jsmith\naelrosdan\nbo\n";
    ASSERT_EQ(write(fd, names.data(), names.size()), static_cast<ssize_t>(names.size()));
    close(fd);
    const std::string command =
        std::string("BENCH_USERS=2 BENCH_NAMES_FILE=") + path + " " QW_BENCH_FIXTURES "/userlist";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, n);
    EXPECT_EQ(pclose(pipe), 0);
    // Only after pclose has waited for the script, which reads this file.
    unlink(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = output.find("\r\n", at)) != std::string::npos;
         at = end + 2)
        lines.push_back(output.substr(at, end - at));
    // The file holds three names but the count is 2, so there are 4 + 2 lines and "bo" is left
    // out.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4].substr(12, 15), "jsmith         ");
    EXPECT_EQ(lines[5].substr(12, 15), "aelrosdan      ");
}

TEST(LoginNames, VariedAreDistinctOfManyLengthsAndLettersAndTheSameEachTime) {
    for (int count : {1, 100, 10000}) {
        SCOPED_TRACE(count);
        const auto names = VariedLoginNames(count);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
        // A second call must give the same names in the same order, or two runs of the benchmark
        // could not be compared.
        EXPECT_EQ(names, VariedLoginNames(count));
        std::set<std::size_t> lengths;
        std::set<char> firsts;
        for (const auto& name : names) {
            EXPECT_GE(name.size(), 2u) << name;
            EXPECT_LE(name.size(), 15u) << name;
            lengths.insert(name.size());
            firsts.insert(name.front());
        }
        // A single name cannot show variety, so lengths and first letters are counted only for the
        // larger lists.
        if (count >= 100) {
            EXPECT_GE(lengths.size(), 8u);
            EXPECT_GE(firsts.size(), 15u);
        }
    }
    EXPECT_EQ(NumberedLoginNames(2), (std::vector<std::string>{"USER001", "USER002"}));
}

}  // namespace
}  // namespace qw::bench
