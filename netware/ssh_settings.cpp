#include "netware/ssh_settings.hpp"

#include <strings.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "netware/host_names.hpp"

namespace qw::netware {
namespace {

// ssh's %C: a hash of 40 hex digits, and while the master sets up, a "." and 16 random
// characters behind it.
constexpr std::size_t kSocketNameLength = 40 + 17;

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::vector<std::string> Words(std::string_view text, std::string_view separators) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while ((pos = text.find_first_not_of(separators, pos)) != std::string_view::npos) {
        const std::size_t end = text.find_first_of(separators, pos);
        words.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

int Seconds(const char* name, int fallback, int lowest, int highest) {
    const std::string text = Setting(name);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return fallback;
    return std::clamp(value, lowest, highest);
}

std::string ControlDirectoryCandidate() {
    if (std::string dir = Setting(kControlDirSetting); !dir.empty()) return dir;
    if (std::string runtime = Setting("XDG_RUNTIME_DIR"); !runtime.empty()) {
        return runtime + "/quillwire";
    }
    return "/tmp/quillwire-" + std::to_string(getuid());
}

// "" when dir is a directory of ours that only we can enter (made so when missing); else why not.
std::string PrivateDirectoryProblem(const std::string& dir) {
    if (dir.find('%') != std::string::npos) return "holds a %, which ssh would expand";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
    struct stat info {};
    if (lstat(dir.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return "not a directory";
    if (info.st_uid != getuid()) return "belongs to someone else";
    if ((info.st_mode & 077) != 0) return "open to others (it must be mode 0700)";
    if (dir.size() + 1 + kSocketNameLength >= sizeof(sockaddr_un{}.sun_path))
        return "path too long";
    return "";
}

// The run's name as the program gives it: exactly 8 hex digits, so it can only name a
// directory inside the control directory (short, as a socket's path is).
std::string RunName() {
    const std::string run = Setting(kRunSetting);
    const bool valid =
        run.size() == 8 && run.find_first_not_of("0123456789abcdef") == std::string::npos;
    return valid ? run : "";
}

}  // namespace

SshSettings SshSettingsFromEnvironment() {
    SshSettings settings;
    if (std::string program = Setting(kSshSetting); !program.empty()) settings.program = program;
    settings.options = Words(Setting(kSshOptionsSetting), " \t");
    settings.connectTimeout = Seconds(kSshTimeoutSetting, settings.connectTimeout, 1, 120);
    settings.persistSeconds = Seconds(kSshPersistSetting, settings.persistSeconds, 0, 600);
    const std::string dir = ControlDirectoryCandidate();
    if (settings.persistSeconds == 0) return settings;
    if (const std::string problem = PrivateDirectoryProblem(dir); !problem.empty()) {
        settings.notice = dir + ": " + problem + "; connections are not shared";
    } else {
        settings.controlDirectory = dir;
    }
    if (const std::string run = RunName(); !run.empty() && !settings.controlDirectory.empty()) {
        const std::string runDir = settings.controlDirectory + "/r" + run;
        if (PrivateDirectoryProblem(runDir).empty()) settings.runDirectory = runDir;
    }
    return settings;
}

std::string SocketDirectory(const SshSettings& settings) {
    return settings.runDirectory.empty() ? settings.controlDirectory : settings.runDirectory;
}

bool RemoteHostsEnabled() {
    return strcasecmp(Setting(kSshSetting).c_str(), "none") != 0;
}

bool IsThisHost(std::string_view server) {
    if (NamesThisHost(server)) return true;
    const std::vector<std::string> names = Words(Setting(kLocalServersSetting), " \t,");
    return std::any_of(names.begin(), names.end(), [server](const std::string& name) {
        return name.size() == server.size() &&
               strncasecmp(name.data(), server.data(), server.size()) == 0;
    });
}

bool IsHostName(std::string_view server) {
    if (server.empty() || server.size() > 253 || server[0] == '-' || server[0] == '.') {
        return false;
    }
    return std::all_of(server.begin(), server.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
}

std::vector<std::string> SshCommand(const SshSettings& settings, const std::string& server,
                                    const std::vector<std::string>& remoteWords) {
    // Ours come first: ssh keeps the first value it is given for an option, so the user's
    // options and configuration cannot turn the batch mode or the key checking off.
    std::vector<std::string> argv = {settings.program, "-T", "-x", "-a", "-e", "none"};
    const auto option = [&argv](const std::string& text) {
        argv.push_back("-o");
        argv.push_back(text);
    };
    option("BatchMode=yes");
    option("StrictHostKeyChecking=yes");
    option("ConnectTimeout=" + std::to_string(settings.connectTimeout));
    // A connection whose other end has gone silent is given up within about one and a
    // half connect timeouts, not left to hang a send.
    option("ServerAliveInterval=" + std::to_string(std::max(1, settings.connectTimeout / 2)));
    option("ServerAliveCountMax=2");
    option("LogLevel=ERROR");
    option("ClearAllForwardings=yes");
    option("PermitLocalCommand=no");
    option("UpdateHostKeys=no");
    if (settings.controlDirectory.empty()) {
        option("ControlMaster=no");
        option("ControlPath=none");
    } else {
        option("ControlMaster=auto");
        option("ControlPath=" + SocketDirectory(settings) + "/%C");
        option("ControlPersist=" + std::to_string(settings.persistSeconds));
    }
    argv.insert(argv.end(), settings.options.begin(), settings.options.end());
    argv.push_back("--");
    // Host names know no case, but ssh's Host patterns do: FS1 finds the entry for fs1.
    std::string host = server;
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    argv.push_back(host);
    argv.insert(argv.end(), remoteWords.begin(), remoteWords.end());
    return argv;
}

}  // namespace qw::netware
