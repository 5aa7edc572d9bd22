#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "pc/printer/printer_devices.hpp"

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

// A FIFO whose reader has gone would end the program with SIGPIPE in the middle of the
// tape, the terminal left as it was. Held back for the write, the signal cannot: the write
// fails with EPIPE (a device fault), and the signal it left pending is taken away.
class BrokenPipeHeld {
  public:
    BrokenPipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
        sigprocmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~BrokenPipeHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!pendingBefore_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            sigtimedwait(&pipe_, nullptr, &now);
        }
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }
    BrokenPipeHeld(const BrokenPipeHeld&) = delete;
    BrokenPipeHeld& operator=(const BrokenPipeHeld&) = delete;

  private:
    sigset_t pipe_{};
    sigset_t previous_{};
    bool pendingBefore_ = false;
};

// Whether the path still names the file the descriptor has open: one removed or renamed
// away meanwhile (between two calculator sessions, by a rotation) is left for a new one of
// that name, where the user looks for the tape.
bool StillNamed(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

FilePrinter::FilePrinter(std::string path) : path_(std::move(path)) {}

// Without blocking, so a FIFO nobody reads reports not ready instead of hanging.
bool FilePrinter::EnsureOpen() {
    if (fd_.Valid() && StillNamed(fd_.Get(), path_)) return true;
    const int fd = open(path_.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    openErrno_ = fd < 0 ? errno : 0;
    fd_ = UniqueFd(fd);
    return fd_.Valid();
}

std::uint8_t FilePrinter::Send(std::uint8_t) {
    return EnsureOpen() ? kPrinterSelected : kPrinterAbsent;
}

int FilePrinter::Write(const std::string& bytes) {
    if (!EnsureOpen()) return FileErrorFromErrno(openErrno_);
    const std::string text = filter_.Convert(bytes);
    const BrokenPipeHeld held;
    const int error = WriteFully(
        [this](const char* data, std::size_t size) -> long {
            const ssize_t written = write(fd_.Get(), data, size);
            return written >= 0 ? written : -errno;
        },
        text, WritePatience{});
    return error == 0 ? 0 : FileErrorFromErrno(error);
}

}  // namespace qw::pc
