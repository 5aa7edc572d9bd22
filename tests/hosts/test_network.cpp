#include "tests/hosts/test_network.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>

#include "tests/support/received_message.hpp"
#include "tests/support/tmux_session.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPath = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
using Clock = std::chrono::steady_clock;
// SIGKILL ends a process at once; this only bounds a kernel that is very slow about it.
constexpr std::chrono::seconds kTeardown{30};

std::string Script() {
    return QW_TEST_HOSTS_SCRIPT;
}

bool Succeeds(const std::vector<std::string>& argv) {
    return RunCommand(argv).status == 0;
}

// What the names of this network's namespaces begin with; "" before the script has named them.
std::string Prefix(const std::string& directory) {
    std::ifstream in(directory + "/prefix");
    std::string prefix;
    in >> prefix;
    return prefix;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A process in a namespace of the network, held by a pidfd: a pid that has been given to
// another process since it was seen there is never signalled.
class HeldProcess {
  public:
    explicit HeldProcess(int pid)
        : pid_(pid), fd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}
    ~HeldProcess() {
        if (fd_ >= 0) close(fd_);
    }
    HeldProcess(HeldProcess&& other) noexcept
        : pid_(other.pid_), fd_(std::exchange(other.fd_, -1)) {}
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;
    HeldProcess& operator=(HeldProcess&&) = delete;

    int Pid() const { return pid_; }
    int Fd() const { return fd_; }
    bool Signal(int signal) const {
        return fd_ >= 0 && syscall(SYS_pidfd_send_signal, fd_, signal, nullptr, 0) == 0;
    }

  private:
    int pid_;
    int fd_;
};

// The processes whose network namespace is the named one. Each is held before its namespace
// is read, and kept only if it still runs after: then what was read was its own.
std::vector<HeldProcess> ProcessesIn(const std::string& name) {
    std::vector<HeldProcess> held;
    struct stat space {};
    if (stat(("/run/netns/" + name).c_str(), &space) != 0) return held;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const int pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0) continue;
        HeldProcess process(pid);
        struct stat its {};
        if (stat(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), &its) == 0 &&
            SameFile(its, space) && process.Signal(0)) {
            held.push_back(std::move(process));
        }
    }
    return held;
}

// Until each has ended or the deadline has come; whether they all ended.
bool AllEnded(const std::vector<HeldProcess>& processes, Clock::time_point deadline) {
    std::vector<pollfd> exits;
    for (const HeldProcess& process : processes) exits.push_back({process.Fd(), POLLIN, 0});
    while (!exits.empty()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        const int ready = poll(exits.data(), exits.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) return false;
        std::erase_if(exits, [](const pollfd& exit) { return exit.revents != 0; });
    }
    return true;
}

// Kills every process in the namespace, again for any one started meanwhile, until none is
// left; false when some were left at the deadline.
bool EndProcessesIn(const std::string& name, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
        const std::vector<HeldProcess> processes = ProcessesIn(name);
        if (processes.empty()) return true;
        for (const HeldProcess& process : processes) process.Signal(SIGKILL);
        if (!AllEnded(processes, deadline)) return false;
    }
    return ProcessesIn(name).empty();
}

void EndHost(const std::string& host, const std::string& space, Clock::time_point deadline) {
    if (!EndProcessesIn(space, deadline)) {
        ADD_FAILURE() << "processes of host " << host << " still ran after " << kTeardown.count()
                      << " s";
    }
}

}  // namespace

std::string WhyNoHosts() {
    if (geteuid() != 0) return "making network namespaces needs root";
    if (!fs::exists("/usr/sbin/sshd")) return "openssh-server is not installed";
    if (!Succeeds({"env", kPath, "unshare", "--net", "--uts", "--mount", "true"})) {
        return "network, UTS and mount namespaces cannot be made here";
    }
    // The hosts' processes are ended through pidfds.
    const int own = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0));
    if (own < 0) return "no pidfd_open here";
    close(own);
    return "";
}

TestNetwork::TestNetwork(const std::string& dir) : directory(dir) {
    const auto result = RunCommand({"env", kPath, Script(), "up", directory, QW_STAND_IN_DIR});
    up_ = result.status == 0;
}

TestNetwork::~TestNetwork() {
    // Before the script has named the namespaces there is nothing of this network to end.
    if (!Prefix(directory).empty()) {
        const Clock::time_point deadline = Clock::now() + kTeardown;
        for (const char* host : {"b", "c", "d", "a"}) EndHost(host, Namespace(host), deadline);
    }
    RunCommand({"env", kPath, Script(), "down", directory});
}

std::string TestNetwork::Namespace(const std::string& host) const {
    return Prefix(directory) + host;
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
    test::WriteRecordsFile(directory + "/" + host + "/utmp", logins);
}

void TestNetwork::StopHost(const std::string& host) const {
    EndHost(host, Namespace(host), Clock::now() + kTeardown);
}

void TestNetwork::FreezeHost(const std::string& host, bool frozen) const {
    for (const HeldProcess& process : ProcessesIn(Namespace(host)))
        process.Signal(frozen ? SIGSTOP : SIGCONT);
}

int TestNetwork::ProcessesNamed(const std::string& host, const std::string& name) const {
    int count = 0;
    for (const HeldProcess& process : ProcessesIn(Namespace(host))) {
        std::ifstream comm("/proc/" + std::to_string(process.Pid()) + "/comm");
        std::string command;
        if (std::getline(comm, command) && command == name) ++count;
    }
    return count;
}

ChildResult TestNetwork::RunOnA(const std::vector<std::string>& argv,
                                const std::map<std::string, std::string>& extra) const {
    std::map<std::string, std::string> environment = ClientEnvironment();
    for (const auto& [name, value] : extra) environment[name] = value;
    test::ChildOptions options;
    options.argv = {"/usr/bin/env", "ip", "netns", "exec", Namespace("a"), "env", "-i"};
    for (const auto& [name, value] : environment) options.argv.push_back(name + "=" + value);
    options.argv.insert(options.argv.end(), argv.begin(), argv.end());
    options.environment = {kPath};
    return test::RunChild(options, directory);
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
    // Where an answer goes, A/root: A is the sending host a's name, this machine's (a has no
    // UTS namespace of its own).
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return TextUnder(received, "Message from root@" + host + " at HH:MM (sent from " +
                                   std::string(name) + "/root, as the sender says) ...");
}

}  // namespace qw::test
