#include "tests/hosts/test_network.hpp"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/tmux_session.hpp"

namespace qw::hosts_test {
namespace {

namespace fs = std::filesystem;
using qw::testing::RunCommand;

constexpr const char* kPath = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";

std::string Script() {
    return QW_TEST_HOSTS_SCRIPT;
}

bool Succeeds(const std::vector<std::string>& argv) {
    return RunCommand(argv).status == 0;
}

}  // namespace

std::string WhyNoHosts() {
    if (geteuid() != 0) return "making network namespaces needs root";
    if (!fs::exists("/usr/sbin/sshd")) return "openssh-server is not installed";
    if (!Succeeds({"env", kPath, "unshare", "--net", "--uts", "--mount", "true"})) {
        return "network, UTS and mount namespaces cannot be made here";
    }
    return "";
}

TestNetwork::TestNetwork(const std::string& dir) : directory(dir) {
    const auto result = RunCommand({"env", kPath, Script(), "up", directory, QW_STAND_IN_DIR});
    up_ = result.status == 0;
}

TestNetwork::~TestNetwork() {
    RunCommand({"env", kPath, Script(), "down", directory});
}

std::string TestNetwork::Namespace(const std::string& host) const {
    std::ifstream in(directory + "/prefix");
    std::string prefix;
    in >> prefix;
    return prefix + host;
}

std::map<std::string, std::string> TestNetwork::ClientEnvironment() const {
    const std::string client = directory + "/client";
    return {
        {"PATH", std::string(QW_STAND_IN_DIR) + ":/usr/bin:/bin"},
        {"HOME", client + "/home"},
        {"XDG_RUNTIME_DIR", client},
        {"QUILLWIRE_SSH_OPTIONS", "-F " + client + "/ssh_config"},
        {"QUILLWIRE_SSH_TIMEOUT", "2"},
        {"TZ", "UTC"},
        {"LANG", "C.UTF-8"},
    };
}

void TestNetwork::DescribeLogins(const std::string& host,
                                 const std::vector<TestLogin>& logins) const {
    netware::testing::WriteRecordsFile(directory + "/" + host + "/utmp", logins);
}

void TestNetwork::StopHost(const std::string& host) const {
    const std::string pids =
        RunCommand({"env", kPath, "ip", "netns", "pids", Namespace(host)}).output;
    std::istringstream list(pids);
    for (int pid = 0; list >> pid;) kill(pid, SIGKILL);
}

void TestNetwork::FreezeHost(const std::string& host, bool frozen) const {
    const std::string pids =
        RunCommand({"env", kPath, "ip", "netns", "pids", Namespace(host)}).output;
    std::istringstream list(pids);
    for (int pid = 0; list >> pid;) kill(pid, frozen ? SIGSTOP : SIGCONT);
}

int TestNetwork::ProcessesNamed(const std::string& host, const std::string& name) const {
    const std::string pids =
        RunCommand({"env", kPath, "ip", "netns", "pids", Namespace(host)}).output;
    std::istringstream list(pids);
    int count = 0;
    for (std::string pid; list >> pid;) {
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string command;
        if (std::getline(comm, command) && command == name) ++count;
    }
    return count;
}

ChildResult TestNetwork::RunOnA(const std::vector<std::string>& argv,
                                const std::map<std::string, std::string>& extra) const {
    std::map<std::string, std::string> environment = ClientEnvironment();
    for (const auto& [name, value] : extra) environment[name] = value;
    netware::testing::ChildOptions options;
    options.argv = {"/usr/bin/env", "ip", "netns", "exec", Namespace("a"), "env", "-i"};
    for (const auto& [name, value] : environment) options.argv.push_back(name + "=" + value);
    options.argv.insert(options.argv.end(), argv.begin(), argv.end());
    options.environment = {kPath};
    return netware::testing::RunChild(options, directory);
}

int TestNetwork::ConnectionsTo(const std::string& address) const {
    const std::string listed = RunCommand({"env", kPath, "ip", "netns", "exec", Namespace("a"),
                                           "ss", "-Htn", "state", "established", "dst", address})
                                   .output;
    int lines = 0;
    for (const char c : listed) lines += c == '\n';
    return lines;
}

std::optional<std::string> RemoteMessageText(const std::string& received, const std::string& host) {
    // BEL CR LF "Message from root@HOST at HH:MM (sent from A/root, as the sender says): "
    // TEXT CR LF, where A is the sending host a's name, this machine's (a has no UTS
    // namespace of its own).
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    const std::string head = "\a\r\nMessage from root@" + host + " at ";
    const std::string claim = " (sent from " + std::string(name) + "/root, as the sender says): ";
    const std::size_t kClock = 5 + claim.size();
    if (!received.starts_with(head) || !received.ends_with("\r\n") ||
        received.size() < head.size() + kClock + 2) {
        return std::nullopt;
    }
    const std::string clock = received.substr(head.size(), kClock);
    const bool clockShape = std::isdigit(static_cast<unsigned char>(clock[0])) &&
                            std::isdigit(static_cast<unsigned char>(clock[1])) && clock[2] == ':' &&
                            std::isdigit(static_cast<unsigned char>(clock[3])) &&
                            std::isdigit(static_cast<unsigned char>(clock[4])) &&
                            clock.substr(5) == claim;
    std::string text = received.substr(head.size() + kClock);
    text.resize(text.size() - 2);
    if (!clockShape || text.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    return text;
}

}  // namespace qw::hosts_test
