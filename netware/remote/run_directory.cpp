/*
 * Keeps a run's state as plain directory entries, so that separate commands of one run can share
 * it without a common process. An empty file marks a host that did not answer, and sockets lead to
 * live sessions and connections. EndRun sweeps all of it in one pass. With an empty runDirectory
 * the three public functions do nothing.
 */
#include "netware/remote/run_directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>
#include <vector>

#include "base/unique_fd/unique_fd.hpp"
#include "netware/remote/run_session.hpp"
#include "netware/remote/ssh_run.hpp"

namespace qw::netware {
namespace {

// ssh -O exit talks to the master over its socket alone; it never waits on the network.
constexpr int kEndSeconds = 5;
constexpr const char* kSilentPrefix = "silent-";

// Lowercasing gives one marker per host whatever the spelling: FS1 and fs1 both map to silent-fs1.
std::string MarkerPath(const SshSettings& settings, const std::string& host) {
    std::string name = host;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return settings.runDirectory + "/" + kSilentPrefix + name;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The list is complete before EndRun removes anything, so no unlink disturbs readdir. A directory
// that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(directory.c_str()));
    if (!dir) return names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

// ControlPath selects the master; the last word only fills the destination ssh insists on. A
// failure is reported, and EndRun carries on.
void EndMaster(const SshSettings& settings, const std::string& socket) {
    const SshRun run =
        RunSsh({settings.program, "-o", "ControlPath=" + socket, "-O", "exit", "--", "quillwire"},
               "", kEndSeconds);
    if (run.status != 0) std::cerr << "userlist: " << socket << ": " << run.err << "\n";
}

}  // namespace

bool KnownSilent(const SshSettings& settings, const std::string& host) {
    if (settings.runDirectory.empty()) return false;
    struct stat info {};
    return lstat(MarkerPath(settings, host).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file's existence is the whole mark, so marking a host twice is harmless.
void MarkSilent(const SshSettings& settings, const std::string& host) {
    if (settings.runDirectory.empty()) return;
    const UniqueFd marker(open(MarkerPath(settings, host).c_str(),
                               O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
}

void EndRun(const SshSettings& settings) {
    if (settings.runDirectory.empty()) return;
    std::vector<std::string> names = Entries(settings.runDirectory);
    // The serving sessions first: each ends its session before its connection goes.
    std::stable_partition(names.begin(), names.end(), IsRunSessionSocket);
    for (const std::string& name : names) {
        const std::string path = settings.runDirectory + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) continue;
        if (S_ISSOCK(info.st_mode) && IsRunSessionSocket(name)) {
            EndRunSession(path);
        } else if (S_ISSOCK(info.st_mode) && !settings.program.empty()) {
            EndMaster(settings, path);
        }
        // Markers need nothing more than this. A session may already have removed its own socket,
        // so the result is ignored.
        unlink(path.c_str());
    }
    rmdir(settings.runDirectory.c_str());
}

}  // namespace qw::netware
