#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/printer_devices.hpp"

namespace qw::pc {
namespace {

constexpr int kDiskFull = 61;
constexpr int kPathNotFound = 76;

// A file is not a device: a full disk and a missing folder say so.
int FileErrorFromErrno(int errnoValue) {
    if (errnoValue == ENOSPC || errnoValue == EDQUOT) return kDiskFull;
    if (errnoValue == ENOENT || errnoValue == ENOTDIR) return kPathNotFound;
    return PrinterErrorFromErrno(errnoValue);
}

}  // namespace

FilePrinter::FilePrinter(std::string path) : path_(std::move(path)) {}

FilePrinter::~FilePrinter() {
    if (fd_ >= 0) close(fd_);
}

// Without blocking, so a FIFO nobody reads reports not ready instead of hanging.
bool FilePrinter::EnsureOpen() {
    if (fd_ >= 0) return true;
    fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
               0666);
    openErrno_ = fd_ < 0 ? errno : 0;
    return fd_ >= 0;
}

std::uint8_t FilePrinter::Send(std::uint8_t) {
    return EnsureOpen() ? kPrinterSelected : kPrinterAbsent;
}

int FilePrinter::Write(const std::string& bytes) {
    if (!EnsureOpen()) return FileErrorFromErrno(openErrno_);
    const std::string text = filter_.Convert(bytes);
    const int error = WriteFully(
        [this](const char* data, std::size_t size) -> long {
            const ssize_t written = write(fd_, data, size);
            return written >= 0 ? written : -errno;
        },
        text, WritePatience{});
    return error == 0 ? 0 : FileErrorFromErrno(error);
}

}  // namespace qw::pc
