// SEND to EVERYONE with terminals whose output is stopped among the others: none of them
// holds up another, and they are finished or reported within one bound for the whole run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "netware/local/terminal_delivery.hpp"
#include "tests/netware/stand_in_fixture.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/process_state.hpp"

namespace qw::test {
namespace {

using Clock = std::chrono::steady_clock;

class StoppedTerminalsTest : public StandInTest {
  protected:
    // count terminals of the caller's, those at the places in stopped with their output
    // stopped, all in the records.
    void Prepare(int count, const std::set<int>& stopped) {
        std::vector<TestLogin> logins;
        for (int i = 0; i < count; ++i) {
            terminals_.push_back(&NewTerminal());
            if (stopped.contains(i)) terminals_.back()->StopOutput(true);
            logins.push_back({Me().name, terminals_.back()->Line()});
        }
        stopped_ = stopped;
        DescribeLogins(logins);
    }

    pid_t StartEveryone() {
        return Start(QW_SEND_PROGRAM, {"Roll call", ShortHost() + "/EVERYONE"},
                     ChildOptions{{}, {"QUILLWIRE_CHARSET=CP437"}, "/dev/null", ""});
    }

    // The report SEND gives, a line a terminal in the records' order (by line name): those
    // named in notReached as not taking output on standard error (reached false), the
    // others as sent on standard output.
    std::string Report(const std::set<int>& notReached, bool reached = true) const {
        std::vector<std::pair<std::string, int>> lines;
        for (int i = 0; i < static_cast<int>(terminals_.size()); ++i) {
            lines.emplace_back(terminals_[static_cast<std::size_t>(i)]->Line(), i);
        }
        std::sort(lines.begin(), lines.end());
        std::string report;
        for (const auto& [line, i] : lines) {
            if (notReached.contains(i) == reached) continue;
            report += notReached.contains(i)
                          ? "Message not sent to " + Me().name + " on " + line +
                                ": terminal not taking output\n"
                          : "Message sent to " + Me().name + " on " + line + "\n";
        }
        return report;
    }

    // Whether every terminal not stopped holds its copy; what came is kept in received_.
    bool OthersHaveTheirCopy() {
        received_.resize(terminals_.size());
        bool all = true;
        for (std::size_t i = 0; i < terminals_.size(); ++i) {
            if (stopped_.contains(static_cast<int>(i))) continue;
            received_[i] += terminals_[i]->Received();
            all = all && MessageText(received_[i]) == "Roll call";
        }
        return all;
    }

    std::vector<PtyPair*> terminals_;
    std::set<int> stopped_;
    std::vector<std::string> received_;
};

// Five stopped terminals among twelve: waited for one after another, they held the others
// 2 s each (10 s); now every other terminal has its copy, the stopped ones are reported as
// not reached, and the whole run ends within one bound (2 s beyond the others, with room for
// a busy machine), leaving nothing half written on the stopped ones.
TEST_F(StoppedTerminalsTest, StoppedTerminalsAreReportedWithinOneBoundForTheWholeRun) {
    const std::set<int> stopped = {0, 3, 6, 9, 11};
    Prepare(12, stopped);
    const Clock::time_point start = Clock::now();
    const ChildResult result = Finish(StartEveryone());
    const auto took = Clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(netware::kLateTerminalsMs) + std::chrono::seconds(5));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Report(stopped));
    EXPECT_EQ(result.err, Report(stopped, false));
    EXPECT_TRUE(OthersHaveTheirCopy());
    for (const int i : stopped) {
        terminals_[static_cast<std::size_t>(i)]->StopOutput(false);
        EXPECT_EQ(terminals_[static_cast<std::size_t>(i)]->Received(), "") << i;
    }
}

// A terminal stopped until every other one has its copy, then let go within the bound, gets
// its copy too and is reported as reached, in its place among the others.
TEST_F(StoppedTerminalsTest, AStoppedTerminalLetGoWithinTheBoundGetsItsCopy) {
    Prepare(6, {2});
    const pid_t send = StartEveryone();
    const bool othersFirst = Eventually([&] { return OthersHaveTheirCopy(); });
    const bool stillWaiting = ProcessRunning(send);
    terminals_[2]->StopOutput(false);
    const ChildResult result = Finish(send);
    EXPECT_TRUE(othersFirst);
    EXPECT_TRUE(stillWaiting);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, Report({}));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(MessageText(terminals_[2]->Received()), "Roll call");
}

}  // namespace
}  // namespace qw::test
