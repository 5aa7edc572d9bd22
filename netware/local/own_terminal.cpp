/*
 * Works out which terminal and login name the caller has, and whether a terminal takes messages.
 * OwnTerminal asks the standard streams first, then matches the controlling terminal's device
 * number against the login records, and last builds a name from that number. An empty string means
 * not known, and WithCaller then leaves the records as they are.
 */
#include "netware/local/own_terminal.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <optional>
#include <string_view>

#include "base/unique_fd/unique_fd.hpp"
#include "netware/local/terminal_device.hpp"

namespace qw::netware {
namespace {

// One stream still on a terminal is enough, so redirecting the others does no harm.
std::string TerminalOfStandardStreams() {
    constexpr std::string_view kDevPrefix = "/dev/";
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        const char* name = isatty(fd) ? ttyname(fd) : nullptr;
        if (name == nullptr) continue;
        std::string_view path = name;
        if (path.starts_with(kDevPrefix)) path.remove_prefix(kDevPrefix.size());
        return std::string(path);
    }
    return "";
}

// The name under /dev that a pseudo-terminal or console device number has, when that name
// is indeed that device.
std::string NameOfDevice(dev_t device) {
    constexpr unsigned kFirstPtsMajor = 136, kLastPtsMajor = 143, kConsoleMajor = 4;
    constexpr unsigned kConsoles = 64;
    const unsigned deviceMajor = major(device), deviceMinor = minor(device);
    std::string name;
    if (deviceMajor >= kFirstPtsMajor && deviceMajor <= kLastPtsMajor) {
        // Majors above the first add 256 each: major 137, minor 5 is pts/261.
        name = "pts/" + std::to_string((deviceMajor - kFirstPtsMajor) * 256 + deviceMinor);
    } else if (deviceMajor == kConsoleMajor && deviceMinor < kConsoles) {
        name = "tty" + std::to_string(deviceMinor);
    }
    return !name.empty() && TerminalDeviceNumber(name) == device ? name : "";
}

// The device number comes from the ioctl, as a stat of /dev/tty would give the number of /dev/tty
// itself. The open fails for a process with no controlling terminal.
std::optional<dev_t> ControllingTerminalDevice() {
    const UniqueFd tty(open("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    unsigned int device = 0;
    if (!tty.Valid() || ioctl(tty.Get(), TIOCGDEV, &device) != 0) return std::nullopt;
    return static_cast<dev_t>(device);
}

}  // namespace

std::string OwnTerminal(const std::vector<LoginRecord>& logins) {
    if (std::string name = TerminalOfStandardStreams(); !name.empty()) return name;
    const std::optional<dev_t> controlling = ControllingTerminalDevice();
    if (!controlling) return "";
    DeviceDirectories directories;  // thousands of records need not walk from /dev each
    // A match here also finds terminals NameOfDevice cannot name, such as a serial line at major
    // 4, minor 64.
    for (const LoginRecord& login : logins) {
        if (TerminalDeviceNumber(login.line, directories) == controlling) return login.line;
    }
    return NameOfDevice(*controlling);
}

// The group write bit is the one mesg turns on and off. False also when the status cannot be read,
// so it is no promise that a write will succeed.
bool RefusesMessages(const std::string& terminal) {
    const std::optional<struct stat> info = TerminalDeviceStatus(terminal);
    return info && (info->st_mode & S_IWGRP) == 0;
}

// Any record under the caller's name is enough, even on another terminal. The added record has
// login time 0, which stands for not known.
std::vector<LoginRecord> WithCaller(std::vector<LoginRecord> logins, const std::string& caller,
                                    const std::string& callerTerminal) {
    if (caller.empty() || callerTerminal.empty()) return logins;
    for (const LoginRecord& login : logins) {
        if (login.user == caller) return logins;
    }
    logins.push_back(LoginRecord{caller, callerTerminal, 0});
    return logins;
}

// Goes by the real user id, so a set-user-ID program still names whoever ran it.
std::string CallerName() {
    const passwd* account = getpwuid(getuid());
    return account != nullptr ? account->pw_name : "";
}

}  // namespace qw::netware
