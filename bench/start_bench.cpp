// How long the stand-ins take to start and end, against util-linux's commands doing the same:
// SEND with nothing to do (no arguments) against `write` with none, `userlist` on an empty
// records file against `who` on it, and both on 10 000 records. Every subject runs once
// within each round, in a new order each round; medians.
//
//   start_bench --send PATH --userlist PATH [--write PATH] [--who PATH] [--rounds N]
//               [--also LABEL:DIRECTORY]...
//
// --also adds another build's SEND and userlist (DIRECTORY/SEND, DIRECTORY/userlist), to
// compare a change, or a configuration, with.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmpx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kManyRecords = 10'000;

struct Subject {
    std::string label;
    std::vector<std::string> argv;
    std::vector<std::string> environment;  // added to the benchmark's own
    std::vector<double> milliseconds;
};

// Runs the subject to its end, output discarded; its time in milliseconds, or -1 when it
// could not be started.
double TimeOnce(const Subject& subject) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = subject.argv;
    std::vector<std::string> settings = subject.environment;
    for (char** own = environ; *own != nullptr; ++own) settings.emplace_back(*own);
    std::vector<char*> args, envp;
    for (auto& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    for (auto& word : settings) envp.push_back(word.data());
    envp.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void WriteRecords(const std::string& path, int count) {
    std::vector<utmpx> records(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        utmpx& record = records[static_cast<std::size_t>(i)];
        record.ut_type = USER_PROCESS;
        record.ut_pid = getpid();
        std::snprintf(record.ut_user, sizeof record.ut_user, "user%05d", i + 1);
        std::snprintf(record.ut_line, sizeof record.ut_line, "pts/%d", 1000 + i);
        record.ut_tv.tv_sec = 1700000000 + i;
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()),
               static_cast<std::streamsize>(records.size() * sizeof(utmpx)));
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double LoadAverage() {
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

struct Build {
    std::string label;
    std::string send;
    std::string userlist;
};

// The rows of one build: empty SEND, userlist on no records and on many.
void AddBuild(std::vector<Subject>& subjects, const Build& build, const std::string& empty,
              const std::string& many) {
    subjects.push_back({"SEND, no arguments (" + build.label + ")", {build.send}, {}, {}});
    subjects.push_back({"userlist, no records (" + build.label + ")",
                        {build.userlist},
                        {"QUILLWIRE_UTMP=" + empty},
                        {}});
    subjects.push_back({"userlist, 10 000 records (" + build.label + ")",
                        {build.userlist},
                        {"QUILLWIRE_UTMP=" + many},
                        {}});
}

const Subject* Find(const std::vector<Subject>& subjects, const std::string& label) {
    for (const Subject& subject : subjects)
        if (subject.label == label) return &subject;
    return nullptr;
}

void Verdict(const std::vector<Subject>& subjects, const std::string& label,
             const std::string& peer, double target) {
    const Subject* mine = Find(subjects, label);
    const Subject* theirs = Find(subjects, peer);
    if (mine == nullptr || theirs == nullptr) return;
    const double ratio = Median(mine->milliseconds) / Median(theirs->milliseconds);
    std::printf("  %-44s / %-22s %5.2fx  %s (target <= %.1fx)\n", label.c_str(), peer.c_str(),
                ratio, ratio <= target ? "PASS" : "FAIL", target);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 200;
    Build built{"this build", "", ""};
    std::string write = "/usr/bin/write", who = "/usr/bin/who";
    std::vector<Build> others;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i], value = argv[i + 1];
        if (option == "--rounds") rounds = std::max(1, std::atoi(value.c_str()));
        if (option == "--send") built.send = value;
        if (option == "--userlist") built.userlist = value;
        if (option == "--write") write = value;
        if (option == "--who") who = value;
        if (option == "--also" && value.find(':') != std::string::npos) {
            const std::string label = value.substr(0, value.find(':'));
            const std::string directory = value.substr(value.find(':') + 1);
            others.push_back({label, directory + "/SEND", directory + "/userlist"});
        }
    }
    if (access(built.send.c_str(), X_OK) != 0 || access(built.userlist.c_str(), X_OK) != 0 ||
        access(write.c_str(), X_OK) != 0 || access(who.c_str(), X_OK) != 0) {
        std::puts("start_bench: SEND, userlist, write or who not found; left out");
        return 0;
    }
    std::string scratch = (fs::temp_directory_path() / "qw-start-bench-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) return 1;
    const std::string empty = scratch + "/empty", many = scratch + "/many";
    WriteRecords(empty, 0);
    WriteRecords(many, kManyRecords);

    std::vector<Subject> subjects = {{"write, no arguments", {write}, {}, {}},
                                     {"who, no records", {who, empty}, {}, {}},
                                     {"who, 10 000 records", {who, many}, {}, {}}};
    AddBuild(subjects, built, empty, many);
    for (const Build& other : others) {
        if (access(other.send.c_str(), X_OK) == 0 && access(other.userlist.c_str(), X_OK) == 0)
            AddBuild(subjects, other, empty, many);
    }
    std::printf(
        "start and end, %d rounds, a new order each round; load average %.2f at "
        "the start\n",
        rounds, LoadAverage());
    // A new order every round: turned only, each subject would always follow the same one
    // (a long run of who's before the same start every time).
    std::vector<std::size_t> order(subjects.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::mt19937 shuffler(1);
    for (int round = 0; round < rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (const std::size_t k : order) subjects[k].milliseconds.push_back(TimeOnce(subjects[k]));
    }
    for (const Subject& subject : subjects)
        std::printf("  %-52s %7.3f ms\n", subject.label.c_str(), Median(subject.milliseconds));
    Verdict(subjects, "SEND, no arguments (this build)", "write, no arguments", 1.2);
    Verdict(subjects, "userlist, no records (this build)", "who, no records", 1.2);
    std::printf("load average %.2f at the end\n", LoadAverage());
    fs::remove_all(scratch);
    return 0;
}
