#include "main/temp_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "console/dos_services.hpp"
#include "console/errors.hpp"

namespace qw {

namespace {

constexpr int kLastNumber = SHRT_MAX;  // the counter is a 16-bit integer

// Creating a file fails with these only when a directory on its path is missing.
int CreationErrorNumber(int errnoValue) {
    if (errnoValue == ENOENT || errnoValue == ENOTDIR) return err::PathNotFound;
    return ErrorNumberFromErrno(errnoValue);
}

}  // namespace

std::string TempFilePrefix(const std::string& fileDir, const std::string& startDir) {
    if (fileDir.empty()) return {};
    std::string prefix = fileDir;
    if (prefix.back() != '/') prefix += '/';
    if (prefix.front() != '/') prefix = startDir + (startDir.ends_with('/') ? "" : "/") + prefix;
    return prefix;
}

TemporaryFile CreateTemporaryFile(const std::string& prefix) {
    for (int number = 1; number <= kLastNumber; ++number) {
        std::string name = prefix + "usertemp." + std::to_string(number);
        if (FileExists(name) != 0) continue;
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return {name, UniqueFd(fd)};
        if (errno != EEXIST) RaiseError(CreationErrorNumber(errno));
    }
    RaiseError(err::Overflow);
}

void ReadFromStart(const UniqueFd& file, const std::function<bool(std::string_view)>& consume) {
    if (lseek(file.Get(), 0, SEEK_SET) < 0) RaiseError(ErrorNumberFromErrno(errno));
    char buffer[8192];
    for (;;) {
        ssize_t count = read(file.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) RaiseError(ErrorNumberFromErrno(errno));
        if (count == 0) return;
        if (!consume(std::string_view(buffer, static_cast<std::size_t>(count)))) return;
    }
}

void RemoveFile(const std::string& name) {
    unlink(name.c_str());
}

}  // namespace qw
