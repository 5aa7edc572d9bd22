#include "base/process/inherited_processes.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qw::base {
namespace {

// Each round ends the inherited processes of one generation; their children come next.
constexpr int kRounds = 64;

// Never destroyed: owners still disown their children from destructors run at exit.
std::set<pid_t>& OwnedChildren() {
    static auto* const owned = new std::set<pid_t>;
    return *owned;
}

// The parent process id from /proc/PID/stat, after the command name in parentheses.
pid_t ParentOf(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    char state = 0;
    long parent = -1;
    std::istringstream fields(text.substr(close + 1));
    fields >> state >> parent;
    return fields ? static_cast<pid_t>(parent) : -1;
}

// Every process whose parent is this one, from the system's list of each thread's children;
// where the system keeps none, from every process's parent.
std::vector<pid_t> Children() {
    std::vector<pid_t> children;
    std::error_code error;
    bool listed = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream list(task.path() / "children");
        listed = listed || list.is_open();
        for (long pid = 0; list >> pid;) children.push_back(static_cast<pid_t>(pid));
    }
    if (listed) return children;
    const pid_t self = getpid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (ParentOf(name) == self) children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

std::vector<pid_t> InheritedChildren() {
    std::vector<pid_t> children = Children();
    std::erase_if(children, [](pid_t pid) { return OwnedChildren().contains(pid); });
    return children;
}

void Reap(pid_t pid, int options) {
    while (waitpid(pid, nullptr, options) < 0 && errno == EINTR) {
    }
}

}  // namespace

void AdoptOrphans() {
    // The setting is not inherited across fork: a forked copy of the program sets its own.
    static pid_t subreaper = -1;
    static bool endingAtExit = false;
    if (subreaper == getpid()) return;
    subreaper = getpid();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    if (!endingAtExit) endingAtExit = std::atexit(EndOrphans) == 0;
}

void OwnChild(pid_t pid) {
    OwnedChildren().insert(pid);
}

void DisownChild(pid_t pid) {
    OwnedChildren().erase(pid);
}

void ReapEndedOrphans() {
    for (const pid_t pid : InheritedChildren()) Reap(pid, WNOHANG);
}

void EndOrphans() {
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<pid_t> orphans = InheritedChildren();
        if (orphans.empty()) return;
        for (const pid_t pid : orphans) {
            kill(-pid, SIGKILL);  // the group it leads, when it moved into one of its own
            kill(pid, SIGKILL);
        }
        for (const pid_t pid : orphans) Reap(pid, 0);
    }
}

}  // namespace qw::base
