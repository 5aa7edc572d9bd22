#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "pc/printer/printer_devices.hpp"

namespace qw::pc {
namespace {

// What a ready printer's port reads: not busy, no acknowledge, paper, selected, no error.
constexpr int kReadyRegister = 0xD8;
constexpr std::uint8_t kTimeOutBit = 0x01;
constexpr std::uint8_t kIoErrorBit = 0x08;

class KernelDevice : public ParallelDevice {
  public:
    explicit KernelDevice(std::string path) : path_(std::move(path)) {}

    int StatusRegister() override {
        if (!EnsureOpen()) return -1;
        int status = 0;
        if (ioctl(fd_.Get(), LPGETSTATUS, &status) == 0) return status;
        // A character device without printer status (a serial line, /dev/null) takes what
        // it is sent: count it as ready.
        if (errno == ENOTTY || errno == EINVAL) return kReadyRegister;
        Drop();
        return -1;
    }

    long Write(const char* data, std::size_t size) override {
        if (!EnsureOpen()) return -openErrno_;
        const ssize_t written = write(fd_.Get(), data, size);
        if (written >= 0) return written;
        const int error = errno;
        if (error == ENODEV || error == ENXIO) Drop();  // unplugged: open again next time
        return -error;
    }

  private:
    // Without blocking: the open does not wait on an offline printer, writes do not wait
    // for a busy one.
    bool EnsureOpen() {
        if (fd_.Valid()) return true;
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        openErrno_ = fd < 0 ? errno : 0;
        fd_ = UniqueFd(fd);
        return fd_.Valid();
    }

    void Drop() { fd_.Reset(); }

    std::string path_;
    UniqueFd fd_;
    int openErrno_ = 0;
};

bool Busy(long writeResult) {
    return writeResult == -EAGAIN || writeResult == -EWOULDBLOCK;
}

}  // namespace

std::unique_ptr<ParallelDevice> KernelParallelDevice(const std::string& path) {
    return std::make_unique<KernelDevice>(path);
}

ParallelPrinter::ParallelPrinter(std::unique_ptr<ParallelDevice> device, WritePatience patience)
    : device_(std::move(device)), patience_(patience) {}

// One attempt, no waiting: a printer that does not take the byte at once has timed out.
std::uint8_t ParallelPrinter::Send(std::uint8_t byte) {
    const char ch = static_cast<char>(byte);
    const long written = device_->Write(&ch, 1);
    const int status = device_->StatusRegister();
    if (status < 0) return kPrinterAbsent;
    std::uint8_t bios = BiosStatusFromRegister(status);
    if (Busy(written)) {
        bios |= kTimeOutBit;
    } else if (written < 0) {
        bios |= kIoErrorBit;
    }
    return bios;
}

int ParallelPrinter::Write(const std::string& bytes) {
    const int error = WriteFully(
        [this](const char* data, std::size_t size) { return device_->Write(data, size); }, bytes,
        patience_);
    return error == 0 ? 0 : PrinterErrorFromErrno(error);
}

}  // namespace qw::pc
