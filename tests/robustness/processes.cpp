/*
 * Answers questions about running processes from /proc, read afresh at each call with no state
 * kept between calls. Names, arguments, environment and status text come through ProcFile, so a
 * process that has ended gives empty text, not an error. FindDescendant calls ChildrenOf for each
 * parent, and each such call scans /proc again. A pid found here may have ended by the time the
 * caller uses it.
 */
#include "tests/robustness/processes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/process_state.hpp"

namespace qw::test {

namespace {

// "" when there is no such process. It may end between the open and the read, which then
// fails with ESRCH: the normal end of a process, not an error (a stream would throw).
std::string ProcFile(int pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string content;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Text read so far is dropped, so callers get the whole file or nothing.
            content.clear();
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return content;
}

}  // namespace

std::string ProcessName(int pid) {
    std::string name = ProcFile(pid, "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

bool ProcessHasArgument(int pid, const std::string& argument) {
    const std::string arguments = ProcFile(pid, "cmdline");
    // Each argument is closed by a zero byte: for sh and -c, start goes 0, 3, 6 and stops at the
    // size, 6.
    std::size_t start = 0;
    while (start < arguments.size()) {
        const std::size_t end = arguments.find('\0', start);
        // Without a closing zero, end is npos and compare cuts the huge length to what is left, so
        // a last unterminated argument still counts.
        if (arguments.compare(start, end - start, argument) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

bool ProcessMentions(int pid, const std::string& text) {
    for (const char* file : {"cmdline", "environ"}) {
        if (ProcFile(pid, file).find(text) != std::string::npos) return true;
    }
    return false;
}

std::vector<int> ChildrenOf(int parent) {
    std::vector<int> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        // A name that is no number, such as "self", gives 0 and is skipped.
        const int pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0) continue;
        if (ParentOf(pid) == parent) children.push_back(pid);
    }
    return children;
}

std::string DescribeProcess(int pid) {
    std::string text = "process " + std::to_string(pid) + ": state " +
                       std::string(1, ProcessState(pid)) + ", waiting in " + ProcFile(pid, "wchan");
    std::istringstream status(ProcFile(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        for (const char* field : {"SigPnd:", "ShdPnd:", "SigBlk:", "SigIgn:", "SigCgt:"}) {
            if (line.starts_with(field)) text += "; " + line;
        }
    }
    return text;
}

int FindDescendant(int ancestor, const std::function<bool(int)>& matches) {
    // The ancestor only seeds the search and is never passed to matches.
    std::vector<int> generation = {ancestor};
    while (!generation.empty()) {
        std::vector<int> next;
        for (int parent : generation) {
            for (int child : ChildrenOf(parent)) {
                if (matches(child)) return child;
                next.push_back(child);
            }
        }
        generation = std::move(next);
    }
    return 0;
}

}  // namespace qw::test
