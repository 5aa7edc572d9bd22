// What /proc tells of a process: its stat line, read in one place.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qw::test {

// The fields of /proc/<pid>/stat after the command name, which may hold blanks and
// parentheses: the state first, the parent second, the start time 20th. Empty when the
// process is gone (the read of one that ends meanwhile fails: getline then gives "").
// pid may be "self".
inline std::vector<std::string> ProcessStatFields(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(") ");
    if (close == std::string::npos) return {};
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) fields.push_back(field);
    return fields;
}

inline std::vector<std::string> ProcessStatFields(int pid) {
    return ProcessStatFields(std::to_string(pid));
}

// The state letter (R, S, T, Z ...); '?' when the process is gone.
inline char ProcessState(int pid) {
    const std::vector<std::string> fields = ProcessStatFields(pid);
    return fields.empty() || fields[0].empty() ? '?' : fields[0][0];
}

// There and not a zombie (or dead) waiting for its parent.
inline bool ProcessRunning(int pid) {
    const char state = ProcessState(pid);
    return state != '?' && state != 'Z' && state != 'X';
}

// The parent's pid; 0 when the process is gone.
inline int ParentOf(int pid) {
    const std::vector<std::string> fields = ProcessStatFields(pid);
    return fields.size() < 2 ? 0 : std::stoi(fields[1]);
}

}  // namespace qw::test
