// A test killed part-way leaves its namespaces and their daemons behind; the next start of
// the test hosts removes them, and only them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/hosts/test_network.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/process_state.hpp"
#include "tests/support/tmux_session.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPath = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";

std::string OwnStartTime() {
    const std::vector<std::string> fields = qw::test::ProcessStatFields("self");
    return fields.size() < 20 ? "" : fields[19];
}

bool NamespaceExists(const std::string& name) {
    return fs::exists("/run/netns/" + name);
}

// Starts a long sleep inside the namespace; its pid.
std::string SleepIn(const std::string& name) {
    return RunCommand({"env", kPath, "sh", "-c",
                       "ip netns exec \"$0\" sleep 600 </dev/null >/dev/null 2>&1 & echo $!", name})
        .output;
}

bool Running(std::string pid) {
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    const std::vector<std::string> fields = qw::test::ProcessStatFields(pid);
    return !fields.empty() && fields[0] != "Z";
}

TEST(StaleHostsTest, ANetworkOfAGoneTestIsRemovedAndALiveOneKept) {
    if (const std::string why = WhyNoHosts(); !why.empty()) GTEST_SKIP() << why;
    const std::string self = std::to_string(getpid());
    // This process's pid with another start time is a test that has gone and whose pid has
    // been taken again; with its own start time it is a test still running.
    const std::string stale = "qw" + self + ".1.1-b";
    const std::string live = "qw" + self + "." + OwnStartTime() + ".1-c";
    for (const std::string& name : {stale, live}) {
        ASSERT_EQ(RunCommand({"env", kPath, "ip", "netns", "add", name}).status, 0) << name;
    }
    const std::string daemon = SleepIn(stale);
    ASSERT_TRUE(Running(daemon)) << "no process started in " << stale;

    std::string pattern = (fs::temp_directory_path() / "qw-stale-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    {
        TestNetwork network(pattern);
        EXPECT_TRUE(network.Up());
    }
    fs::remove_all(pattern);

    EXPECT_FALSE(NamespaceExists(stale));
    EXPECT_TRUE(qw::test::Eventually([&] { return !Running(daemon); }, 10)) << "pid " << daemon;
    EXPECT_TRUE(NamespaceExists(live));
    RunCommand({"env", kPath, "kill", "-KILL", daemon.substr(0, daemon.find('\n'))});
    RunCommand({"env", kPath, "ip", "netns", "del", live});
    RunCommand({"env", kPath, "ip", "netns", "del", stale});
}

}  // namespace
}  // namespace qw::test
