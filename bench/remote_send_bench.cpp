// Sending to users of another host over OpenSSH: the program's remote part (one userlist
// run, then one SEND per recipient, all over the connection the list opened and the run's
// serving session on the host, as the program runs them) for 1 and for
// 20 recipients, against 20 runs of `ssh HOST write USER TTY`, each a connection of its own,
// and against one `ssh HOST sh -s` running the 20 writes.
// Real sshd on namespaced test hosts (tests/hosts/test_hosts.sh); needs root.
//
//   remote_send_bench [--rounds N] [--earlier DIRECTORY]
//
// --earlier adds the 20 recipients through another build's userlist and SEND on host a
// (DIRECTORY/userlist, DIRECTORY/SEND), in the same rounds; the hosts serve with this build's.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/hosts/test_network.hpp"

namespace {

namespace fs = std::filesystem;
using qw::test::PtyPair;
using qw::test::TestNetwork;

// Sets how many terminals and logins main creates. The two ssh rounds always use them all, and
// ProgramRound must not be asked for more, as its argument indexes the terminals without a check.
constexpr int kRecipients = 20;
const std::string kStandIns = QW_STAND_IN_DIR;
// OneConnectionRound puts this between single quotes in a shell script, so it must not hold a
// single quote. CountDeliveries looks for the same text on the terminals.
constexpr const char* kMessage = "Fire drill at ten";

std::vector<std::string> Environment(const TestNetwork& network, const std::string& controlDir) {
    std::vector<std::string> strings;
    for (const auto& [name, value] : network.ClientEnvironment())
        strings.push_back(name + "=" + value);
    strings.push_back("QUILLWIRE_SSH_CONTROL_DIR=" + controlDir);
    strings.push_back("QUILLWIRE_SSH_PERSIST=5");
    return strings;
}

// Where a failed run's output goes, so that the first failure can be shown.
std::string outputFile = "/dev/null";
bool failureShown = false;

// The first failed run's command and output, so that failed figures say why.
void ShowFirstFailure(const std::vector<std::string>& argv) {
    if (failureShown || outputFile == "/dev/null") return;
    failureShown = true;
    std::printf("  first failure: %s ...:\n", argv[0].c_str());
    FILE* file = std::fopen(outputFile.c_str(), "r");
    if (file == nullptr) return;
    char line[512];
    for (int n = 0; n < 10 && std::fgets(line, sizeof line, file) != nullptr; ++n)
        std::printf("    %s", line);
    std::fclose(file);
}

// Runs argv with the environment, input from a file (or /dev/null), output kept for the
// first failure; the exit status.
int Run(std::vector<std::string> argv, const std::vector<std::string>& environment,
        const std::string& input = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> env = environment;
    std::vector<char*> args, envp;
    for (auto& word : argv) args.push_back(word.data());
    args.push_back(nullptr);
    for (auto& word : env) envp.push_back(word.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code != 0) ShowFirstFailure(argv);
    return code;
}

std::string User(int n) {
    char name[8];
    std::snprintf(name, sizeof name, "u%02d", n);
    return name;
}

// Sorts its own copy and needs at least one value, which main ensures by running one round or
// more. An even count gives the upper middle value: of 1, 2, 3, 4 it takes index 2, the 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class Bench {
  public:
    Bench(TestNetwork& network, std::vector<std::unique_ptr<PtyPair>>& terminals)
        : network_(network), terminals_(terminals) {}

    // userlist, then SEND to the first `recipients` users, over a connection of this round,
    // as the program runs them: one run, ended (untimed) as the program ends it.
    double ProgramRound(int recipients, const std::string& standIns = kStandIns) {
        auto environment =
            Environment(network_, network_.directory + "/control" + std::to_string(++round_));
        char run[16];
        std::snprintf(run, sizeof run, "%08x", 0xbe0c0000U + static_cast<unsigned>(round_));
        environment.push_back(std::string("QUILLWIRE_RUN=") + run);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> listEnvironment = environment;
        listEnvironment.push_back("QUILLWIRE_SERVER=hostb");
        failures_ += Run({standIns + "/userlist"}, listEnvironment) != 0;
        for (int n = 1; n <= recipients; ++n) {
            failures_ += Run({standIns + "/SEND", kMessage, "hostb/" + User(n)}, environment) != 0;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        failures_ += Run({standIns + "/userlist", "--end-run"}, environment) != 0;
        CountDeliveries(recipients);
        return took.count();
    }

    // The runs go one after another, since Run waits for each. ControlPath=none keeps ssh from
    // sharing a connection, so all 20 pay for their own, and BatchMode=yes makes ssh fail instead
    // of waiting for a password.
    double WriteLoopRound() {
        const std::string client = network_.directory + "/client";
        const std::string input = network_.directory + "/message";
        FILE* file = std::fopen(input.c_str(), "w");
        std::fprintf(file, "%s\n", kMessage);
        // Closing flushes the text before the first ssh reads it. Run opens the file anew for each
        // command, so each one reads it from the start.
        std::fclose(file);
        const auto environment = Environment(network_, "");
        const auto start = std::chrono::steady_clock::now();
        for (int n = 1; n <= kRecipients; ++n) {
            failures_ += Run({"ssh", "-F", client + "/ssh_config", "-o", "BatchMode=yes", "-o",
                              "ControlPath=none", "hostb", "write", User(n),
                              terminals_[static_cast<std::size_t>(n - 1)]->Line()},
                             environment, input) != 0;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        CountDeliveries(kRecipients);
        return took.count();
    }

    // What an administrator at a shell would do: one connection, 20 writes on the far host.
    double OneConnectionRound() {
        const std::string client = network_.directory + "/client";
        const std::string script = network_.directory + "/writes.sh";
        FILE* file = std::fopen(script.c_str(), "w");
        for (int n = 1; n <= kRecipients; ++n) {
            std::fprintf(file, "echo '%s' | write %s %s\n", kMessage, User(n).c_str(),
                         terminals_[static_cast<std::size_t>(n - 1)]->Line().c_str());
        }
        std::fclose(file);
        const auto environment = Environment(network_, "");
        const auto start = std::chrono::steady_clock::now();
        // The far shell reads the script from its standard input. Its exit status is that of the
        // last write, so an earlier write that fails shows up only in CountDeliveries.
        failures_ += Run({"ssh", "-F", client + "/ssh_config", "-o", "BatchMode=yes", "-o",
                          "ControlPath=none", "hostb", "sh", "-s"},
                         environment, script) != 0;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        CountDeliveries(kRecipients);
        return took.count();
    }

    int failures() const { return failures_; }

  private:
    void CountDeliveries(int recipients) {
        for (int n = 0; n < recipients; ++n) {
            const std::string received = terminals_[static_cast<std::size_t>(n)]->Received();
            if (received.find(kMessage) != std::string::npos) continue;
            if (failures_++ == 0)
                std::printf("  first missing delivery: got '%s'\n", received.c_str());
        }
    }

    TestNetwork& network_;
    std::vector<std::unique_ptr<PtyPair>>& terminals_;
    int round_ = 0;
    int failures_ = 0;
};

// Moves the calling thread into the network namespace behind path; processes spawned afterwards
// inherit it. The descriptor is needed only for the switch, so it is closed whether that worked or
// not.
bool EnterNamespace(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0) close(fd);
    return entered;
}

// Runs on host a: the commands measured start there without a namespace change of their
// own. Back home at the end, as tearing the hosts down ends every process on them.
class OnHostA {
  public:
    explicit OnHostA(const std::string& name)
        : home_("/proc/" + std::to_string(getpid()) + "/ns/net") {
        // Opened before the switch, because this descriptor is the way back. Without it the switch
        // is not tried at all.
        homeFd_ = open(home_.c_str(), O_RDONLY | O_CLOEXEC);
        entered_ = homeFd_ >= 0 && EnterNamespace("/run/netns/" + name);
    }
    ~OnHostA() {
        if (entered_) setns(homeFd_, CLONE_NEWNET);
        if (homeFd_ >= 0) close(homeFd_);
    }
    OnHostA(const OnHostA&) = delete;
    OnHostA& operator=(const OnHostA&) = delete;
    bool Entered() const { return entered_; }

  private:
    std::string home_;
    int homeFd_ = -1;
    bool entered_ = false;
};

double LoadAverage() {
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

void Report(const char* what, double seconds) {
    std::printf("  %-52s %8.1f ms\n", what, seconds * 1000);
}

// A ratio equal to the limit passes. The result is only printed and does not change the exit
// status.
void Verdict(const char* target, double ratio, double limit) {
    std::printf("  %-52s %8.2f   %s (target <= %.1f)\n", target, ratio,
                ratio <= limit ? "PASS" : "FAIL", limit);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::string earlier;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--earlier") == 0) earlier = argv[i + 1];
    }
    if (const std::string why = qw::test::WhyNoHosts(); !why.empty()) {
        std::printf("remote_send_bench: not run: %s\n", why.c_str());
        return 0;
    }
    std::string pattern = (fs::temp_directory_path() / "qw-remote-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    outputFile = pattern + "/output";
    int status = 0;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    {
        TestNetwork network(pattern);
        std::vector<std::unique_ptr<PtyPair>> terminals;
        std::vector<qw::test::TestLogin> logins;
        for (int n = 1; n <= kRecipients; ++n) {
            terminals.push_back(std::make_unique<PtyPair>());
            terminals.back()->GiveTo(static_cast<uid_t>(2100 + n));
            // The message stays one row, so that its text can be found whole.
            terminals.back()->SetColumns(qw::test::kWideTerminal);
            logins.push_back({User(n), terminals.back()->Line()});
        }
        std::unique_ptr<OnHostA> onA;
        if (network.Up()) onA = std::make_unique<OnHostA>(network.Namespace("a"));
        if (!onA || !onA->Entered()) {
            std::printf("remote_send_bench: the test hosts did not come up\n");
            status = 1;
        } else {
            network.DescribeLogins("b", logins);
            Bench bench(network, terminals);
            std::vector<double> one, twenty, earlierTwenty, loop, session;
            for (int r = 0; r < rounds; ++r) {
                one.push_back(bench.ProgramRound(1));
                twenty.push_back(bench.ProgramRound(kRecipients));
                if (!earlier.empty())
                    earlierTwenty.push_back(bench.ProgramRound(kRecipients, earlier));
                loop.push_back(bench.WriteLoopRound());
                session.push_back(bench.OneConnectionRound());
            }
            std::printf(
                "== sending to another host over OpenSSH (median of %d rounds, cold "
                "connections; load average %.2f at the end)\n",
                rounds, LoadAverage());
            Report("userlist + SEND, 1 recipient (shared connection)", Median(one));
            Report("userlist + SEND, 20 recipients (shared connection)", Median(twenty));
            if (!earlierTwenty.empty()) {
                Report("the same through the earlier build", Median(earlierTwenty));
            }
            Report("20 x ssh hostb write USER TTY", Median(loop));
            Report("ssh hostb running 20 x write USER TTY", Median(session));
            Verdict("20 recipients / 1 recipient", Median(twenty) / Median(one), 2.0);
            Verdict("20 recipients / the ssh ... write loop", Median(twenty) / Median(loop), 0.3);
            if (!earlierTwenty.empty()) {
                std::printf("  %-52s %8.2f\n", "the earlier build's / one ssh running 20 writes",
                            Median(earlierTwenty) / Median(session));
            }
            Verdict("20 recipients / one ssh running 20 writes", Median(twenty) / Median(session),
                    1.3);
            if (bench.failures() != 0) {
                std::printf("  %d runs or deliveries failed: the figures do not count\n",
                            bench.failures());
            }
        }
    }
    fs::remove_all(pattern);
    return status;
}
