// Reaching the terminal a login record names, without letting the record lead anywhere
// else: only a character device under /dev, reached without following any symbolic link.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd/unique_fd.hpp"

namespace qw::netware {

// The path components under /dev of a record's terminal line ("pts/3", or "/dev/pts/3"):
// nothing when the line is empty or holds anything but letters, digits, ".", "_" and "-"
// between single slashes, or a "." or ".." component.
std::optional<std::vector<std::string>> DeviceComponents(std::string_view line);

// The directory that holds the last component, each step refusing symbolic links; an
// invalid descriptor (errno set) when that fails.
UniqueFd OpenDeviceDirectory(const std::vector<std::string>& components);

// The directories terminals are reached through, each opened (the same careful way) once for
// all the terminals in it: thousands of terminals need not walk from /dev every time.
class DeviceDirectories {
  public:
    // The directory holding the last component; -1 (errno set) when it cannot be opened.
    int Holding(const std::vector<std::string>& components);

  private:
    std::map<std::vector<std::string>, UniqueFd> opened_;
};

// The character device the line names, looked at without opening it.
std::optional<struct stat> TerminalDeviceStatus(std::string_view line);
std::optional<struct stat> TerminalDeviceStatus(std::string_view line,
                                                DeviceDirectories& directories);
std::optional<dev_t> TerminalDeviceNumber(std::string_view line);
std::optional<dev_t> TerminalDeviceNumber(std::string_view line, DeviceDirectories& directories);

}  // namespace qw::netware
