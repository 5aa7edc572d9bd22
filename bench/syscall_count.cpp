/*
 * Counts a running process's system calls by attaching strace to it as a child process and reading
 * back the summary table strace writes to a temporary file. Construction starts the tracer and
 * waits until the kernel reports it attached; finishing interrupts it, reaps it and parses the
 * table. The tracer's pid doubles as the state: -1 means there is no child left to signal or reap.
 * Both summary readers share one row parser.
 */
#include "bench/syscall_count.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/proc_stats.hpp"

extern char** environ;

namespace qw::bench {
namespace {

std::optional<long> TracerOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::ostringstream text;
    text << in.rdbuf();
    return StatusValue(text.str(), "TracerPid");
}

}  // namespace

SyscallCount::SyscallCount(pid_t pid) {
    char pattern[] = "/tmp/qw-bench-strace-XXXXXX";
    int fd = mkstemp(pattern);
    // On failure tracer_ stays -1 and output_ empty, so Finish() and the destructor have nothing
    // to do.
    if (fd < 0) return;
    close(fd);
    output_ = pattern;
    std::string target = std::to_string(pid);
    std::vector<std::string> argv{"strace", "-c", "-f", "-o", output_, "-p", target};
    std::vector<char*> args;
    // These pointers refer into argv's strings, which must stay unchanged until the spawn.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    int failed = posix_spawnp(&tracer_, "strace", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        tracer_ = -1;
        return;
    }
    // Attached once the kernel names strace as the tracer; bounded, strace may fail.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // At the timeout tracer_ keeps its pid while attached_ stays false, so Finish() still stops
    // and reaps strace but returns no count.
    while (std::chrono::steady_clock::now() < giveUp) {
        auto tracer = TracerOf(pid);
        if (tracer && *tracer == tracer_) {
            attached_ = true;
            return;
        }
        int status = 0;
        // strace ended early and is now reaped; clearing tracer_ keeps Finish() from signalling a
        // pid the system may reuse.
        if (waitpid(tracer_, &status, WNOHANG) == tracer_) {
            tracer_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SyscallCount::~SyscallCount() {
    Finish();
    if (!output_.empty()) std::filesystem::remove(output_);
}

std::optional<long> SyscallCount::Finish() {
    if (tracer_ < 0) return std::nullopt;
    kill(tracer_, SIGINT);  // strace detaches and writes its summary
    int status = 0;
    // The summary is complete only once strace has exited, so the wait comes before the read.
    waitpid(tracer_, &status, 0);
    tracer_ = -1;
    if (!attached_) return std::nullopt;
    std::ifstream in(output_);
    std::ostringstream text;
    text << in.rdbuf();
    return SummaryTotalCalls(text.str());
}

namespace {

// The rows of the table as (name, calls): "100.00    0.000496           4       105         2
// total", the calls the fourth field, the errors field there or blank.
std::vector<std::pair<std::string, long>> SummaryRows(std::string_view summary) {
    std::vector<std::pair<std::string, long>> rows;
    std::istringstream lines{std::string(summary)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        // A blank errors field leaves five words, a filled one six. The heading splits into seven,
        // and the dashed rule fails the digit test.
        if ((words.size() == 5 || words.size() == 6) &&
            words[3].find_first_not_of("0123456789") == std::string::npos) {
            rows.emplace_back(words.back(), std::atol(words[3].c_str()));
        }
    }
    return rows;
}

}  // namespace

std::optional<long> SummaryTotalCalls(std::string_view summary) {
    for (const auto& [name, calls] : SummaryRows(summary)) {
        if (name == "total") return calls;
    }
    return std::nullopt;
}

std::map<std::string, long> SummaryCallsByName(std::string_view summary) {
    std::map<std::string, long> calls;
    for (const auto& [name, count] : SummaryRows(summary)) {
        // Rows that repeat a name are added together.
        if (name != "total") calls[name] += count;
    }
    return calls;
}

}  // namespace qw::bench
