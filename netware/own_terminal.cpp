/*
 * Names the caller's terminal in two steps. The standard descriptors are asked first, as they give
 * a name directly. Only when none of them is a terminal is /dev/tty opened for the device number
 * of the controlling terminal, which is then looked up among the lines of the login records. A
 * controlling terminal that matches no record gives an empty result.
 */
#include "netware/own_terminal.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <optional>
#include <string_view>

#include "netware/terminal_device.hpp"
#include "netware/unique_fd.hpp"

namespace qw::netware {
namespace {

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

std::optional<dev_t> ControllingTerminalDevice() {
    // O_NOCTTY keeps the open from acquiring a controlling terminal, and O_NONBLOCK keeps it from
    // waiting on the line.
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
    for (const LoginRecord& login : logins) {
        if (TerminalDeviceNumber(login.line) == controlling) return login.line;
    }
    return "";
}

}  // namespace qw::netware
