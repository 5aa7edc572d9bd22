#include "tests/robustness/processes.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qw::test::processes {

namespace {

std::string ProcFile(int pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fields of /proc/<pid>/stat after the name, which may hold blanks: state, parent ...
std::string StatFields(int pid) {
    const std::string stat = ProcFile(pid, "stat");
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? "" : stat.substr(close + 2);
}

}  // namespace

std::string Name(int pid) {
    std::string name = ProcFile(pid, "comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

char State(int pid) {
    const std::string fields = StatFields(pid);
    return fields.empty() ? '?' : fields[0];
}

bool Running(int pid) {
    const char state = State(pid);
    return state != '?' && state != 'Z' && state != 'X';
}

bool HasArgument(int pid, const std::string& argument) {
    const std::string arguments = ProcFile(pid, "cmdline");
    std::size_t start = 0;
    while (start < arguments.size()) {
        const std::size_t end = arguments.find('\0', start);
        if (arguments.compare(start, end - start, argument) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

std::vector<int> ChildrenOf(int parent) {
    std::vector<int> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const int pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0) continue;
        std::istringstream fields(StatFields(pid));
        std::string state;
        int ppid = 0;
        if (fields >> state >> ppid && ppid == parent) children.push_back(pid);
    }
    return children;
}

int FindDescendant(int ancestor, const std::function<bool(int)>& matches) {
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

}  // namespace qw::test::processes
