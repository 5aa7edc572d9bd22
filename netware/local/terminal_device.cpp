/*
 * Turns a terminal line into the status or device number of a character device under /dev. The
 * line is split into checked components, the directory holding the last one is opened step by
 * step, and that last component is examined relative to the directory's descriptor. The overloads
 * without a DeviceDirectories use a temporary one; a caller with many lines passes its own, so
 * directories stay open between lookups.
 */
#include "netware/local/terminal_device.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace qw::netware {
namespace {

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool IsSafeComponent(std::string_view component) {
    return !component.empty() && component != "." && component != ".." &&
           std::all_of(component.begin(), component.end(), IsNameCharacter);
}

}  // namespace

std::optional<std::vector<std::string>> DeviceComponents(std::string_view line) {
    constexpr std::string_view kDevPrefix = "/dev/";
    if (line.starts_with(kDevPrefix)) line.remove_prefix(kDevPrefix.size());
    std::vector<std::string> components;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = line.find('/', start);
        // At the last component slash is npos, so the length is huge and substr clamps it to the
        // end. "pts/3" gives "pts", then "3"; "pts/" ends in an empty component and is refused.
        const std::string_view component = line.substr(start, slash - start);
        if (!IsSafeComponent(component)) return std::nullopt;
        components.emplace_back(component);
        if (slash == std::string_view::npos) return components;
        start = slash + 1;
    }
}

UniqueFd OpenDeviceDirectory(const std::vector<std::string>& components) {
    constexpr int kStepFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd directory(open("/dev", kStepFlags));
    for (std::size_t i = 0; directory.Valid() && i + 1 < components.size(); ++i) {
        directory = UniqueFd(openat(directory.Get(), components[i].c_str(), kStepFlags));
    }
    return directory;
}

int DeviceDirectories::Holding(const std::vector<std::string>& components) {
    // Needs at least one component, which DeviceComponents guarantees. {"pts", "3"} is stored
    // under {"pts"}, and {"tty1"} under the empty path, which is /dev itself.
    std::vector<std::string> path(components.begin(), components.end() - 1);
    // The map keeps ownership: the caller must not close the number it gets, which is valid as
    // long as this object lives.
    if (const auto known = opened_.find(path); known != opened_.end()) return known->second.Get();
    UniqueFd directory = OpenDeviceDirectory(components);
    if (!directory.Valid()) return -1;
    return opened_.emplace(std::move(path), std::move(directory)).first->second.Get();
}

std::optional<struct stat> TerminalDeviceStatus(std::string_view line) {
    DeviceDirectories directories;
    return TerminalDeviceStatus(line, directories);
}

std::optional<struct stat> TerminalDeviceStatus(std::string_view line,
                                                DeviceDirectories& directories) {
    const auto components = DeviceComponents(line);
    if (!components) return std::nullopt;
    const int directory = directories.Holding(*components);
    struct stat info {};
    // A symbolic link is reported as a link, not as its target, and so fails the character device
    // test.
    if (directory < 0 ||
        fstatat(directory, components->back().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISCHR(info.st_mode)) {
        return std::nullopt;
    }
    return info;
}

std::optional<dev_t> TerminalDeviceNumber(std::string_view line) {
    DeviceDirectories directories;
    return TerminalDeviceNumber(line, directories);
}

std::optional<dev_t> TerminalDeviceNumber(std::string_view line, DeviceDirectories& directories) {
    const std::optional<struct stat> info = TerminalDeviceStatus(line, directories);
    if (!info) return std::nullopt;
    return info->st_rdev;
}

}  // namespace qw::netware
