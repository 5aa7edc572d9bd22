#include "netware/remote/ssh_settings.hpp"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "base/environment/environment_names.hpp"
#include "netware/local/host_names.hpp"
#include "netware/local/terminal_text.hpp"
#include "netware/remote/control_directory.hpp"
#include "netware/remote/ssh_options.hpp"

namespace qw::netware {
namespace {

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
    if (std::string dir = Setting(environment::kSshControlDir); !dir.empty()) return dir;
    if (std::string runtime = Setting("XDG_RUNTIME_DIR"); !runtime.empty()) {
        return runtime + "/quillwire";
    }
    return "/tmp/quillwire-" + std::to_string(getuid());
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// Only the PATH's absolute directories: an empty or relative entry would be the working
// directory, which others may be able to write.
std::string OnAbsolutePath(const std::string& name) {
    const char* path = std::getenv("PATH");
    for (const std::string& dir : Words(path != nullptr ? path : "/usr/bin:/bin", ":")) {
        if (!dir.starts_with('/')) continue;
        std::string candidate = dir + (dir.ends_with('/') ? "" : "/") + name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return "";
}

// The ssh program's absolute path ("" when none is found), or why the setting is refused.
std::string SshProgram(const std::string& home, std::string& problem) {
    const std::string setting = Setting(environment::kSsh);
    if (setting.empty()) return OnAbsolutePath("ssh");
    if (setting.find('/') == std::string::npos) return OnAbsolutePath(setting);
    if (std::optional<std::string> path = SettingPath(setting, home)) return *path;
    problem = std::string(environment::kSsh) + ": " + PrintableName(setting, 64) +
              " is not a path from / or ~/";
    return "";
}

// The run's name as the program gives it: exactly 8 hex digits, so it can only name a
// directory inside the control directory (short, as a socket's path is).
std::string RunName() {
    const std::string run = Setting(environment::kRun);
    const bool valid =
        run.size() == 8 && run.find_first_not_of("0123456789abcdef") == std::string::npos;
    return valid ? run : "";
}

}  // namespace

SshSettings SshSettingsFromEnvironment() {
    SshSettings settings;
    const std::string home = HomeDirectory();
    settings.program = SshProgram(home, settings.problem);
    CheckedSshOptions options =
        CheckSshOptions(Words(Setting(environment::kSshOptions), " \t"), home);
    settings.options = std::move(options.options);
    if (settings.problem.empty()) settings.problem = std::move(options.problem);
    settings.connectTimeout = Seconds(environment::kSshTimeout, settings.connectTimeout, 1, 120);
    settings.persistSeconds = Seconds(environment::kSshPersist, settings.persistSeconds, 0, 600);
    const std::string candidate = ControlDirectoryCandidate();
    const std::string dir = SettingPath(candidate, home).value_or(candidate);
    if (settings.persistSeconds == 0) return settings;
    const ControlDirectory control = CheckControlDirectory(dir);
    if (!control.problem.empty()) {
        settings.notice =
            PrintableName(dir, 128) + ": " + control.problem + "; connections are not shared";
    }
    settings.controlDirectory = control.path;
    if (const std::string run = RunName(); !run.empty() && !settings.controlDirectory.empty()) {
        const ControlDirectory runDir =
            CheckControlDirectory(settings.controlDirectory + "/r" + run);
        settings.runDirectory = runDir.path;
    }
    return settings;
}

std::string SocketDirectory(const SshSettings& settings) {
    return settings.runDirectory.empty() ? settings.controlDirectory : settings.runDirectory;
}

bool RemoteHostsEnabled() {
    return strcasecmp(Setting(environment::kSsh).c_str(), "none") != 0;
}

bool IsThisHost(std::string_view server) {
    if (NamesThisHost(server)) return true;
    const std::vector<std::string> names = Words(Setting(environment::kLocalServers), " \t,");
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
