// The printers behind pc::OpenPrinter: a parallel printer device, a file, a spooling command;
// and the pieces they share, kept apart so they can be tested without the devices.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd/unique_fd.hpp"
#include "pc/machine/machine.hpp"

namespace qw::base {
class ChildProcess;
}  // namespace qw::base

namespace qw::pc {

// BIOS status of a printer that is not there or cannot be used: I/O error and time-out,
// not selected.
constexpr std::uint8_t kPrinterAbsent = 0x09;
constexpr std::uint8_t kPrinterSelected = 0x90;  // selected and not busy: ready

// The BIOS printer-service status for the parallel port's status register as the kernel
// reports it (LPGETSTATUS). The port already inverts the busy line (bit 7 set: not busy); the
// BIOS inverts acknowledge and error, which the port reports active low, and leaves out the
// bits below 3, which the port does not define.
std::uint8_t BiosStatusFromRegister(int statusRegister);

// The error number of a failed printer write.
int PrinterErrorFromErrno(int errnoValue);

// How long a device that takes nothing is tried again before the write times out.
struct WritePatience {
    std::chrono::milliseconds pause{10};
    int attempts = 3000;  // 30 seconds without progress
};

// One write: the count of bytes taken, or minus the errno.
using RawWrite = std::function<long(const char* data, std::size_t size)>;

// Writes every byte: a partial write goes on where it stopped, and while the device takes
// nothing (EAGAIN) it is tried again after a pause, so nothing already sent is lost or sent
// twice. Returns 0, or the errno that stopped it (ETIMEDOUT when patience ran out).
int WriteFully(const RawWrite& write, std::string_view bytes, const WritePatience& patience);

// Turns the tape's bytes (code page 437, CR LF line ends) into Linux text: UTF-8 with plain
// line feeds. A CR that ends one chunk waits for the next to see whether an LF follows.
class LinuxTextFilter {
  public:
    LinuxTextFilter();
    ~LinuxTextFilter();
    LinuxTextFilter(const LinuxTextFilter&) = delete;
    LinuxTextFilter& operator=(const LinuxTextFilter&) = delete;
    std::string Convert(std::string_view bytes);

  private:
    std::string ToUtf8(const std::string& cp437);
    void* converter_;  // iconv_t, or (void*)-1 when the system has no code page 437
    bool pendingCr_ = false;
};

// The device of a parallel printer as the printer needs it.
class ParallelDevice {
  public:
    virtual ~ParallelDevice() = default;
    // The status register, or -1 when the device is not there.
    virtual int StatusRegister() = 0;
    // Never blocks: the count taken, or minus the errno.
    virtual long Write(const char* data, std::size_t size) = 0;
};

// A printer device of the kernel, such as /dev/lp0, opened without blocking and opened
// again at the next use after it went away.
std::unique_ptr<ParallelDevice> KernelParallelDevice(const std::string& path);

class ParallelPrinter : public PrinterPort {
  public:
    explicit ParallelPrinter(std::unique_ptr<ParallelDevice> device, WritePatience patience = {});
    std::uint8_t Send(std::uint8_t byte) override;
    int Write(const std::string& bytes) override;

  private:
    std::unique_ptr<ParallelDevice> device_;
    WritePatience patience_;
};

// Appends the tape to a file as Linux text. Ready while the file can be opened; the test
// characters of the ready check are not written into it.
class FilePrinter : public PrinterPort {
  public:
    explicit FilePrinter(std::string path);
    std::uint8_t Send(std::uint8_t byte) override;
    int Write(const std::string& bytes) override;

  private:
    bool EnsureOpen();
    std::string path_;
    UniqueFd fd_;
    int openErrno_ = 0;
    LinuxTextFilter filter_;
};

// The words of a command line split on blanks and tabs; no quoting, no shell.
std::vector<std::string> SplitOnBlanks(const std::string& commandLine);

// How long the end of the program waits for the spooler to take the job; then it is ended,
// with everything it started, so nothing of the program stays behind.
constexpr std::chrono::milliseconds kSpoolerGrace{5000};

// Feeds the tape as Linux text to a spooling command (such as lp) started on first use,
// without a shell; its output is discarded. Ready while the command runs. The command's
// input ends when the printer is destroyed, which is when a spooler prints the job.
class SpoolPrinter : public PrinterPort {
  public:
    explicit SpoolPrinter(std::vector<std::string> argv, WritePatience patience = {},
                          std::chrono::milliseconds grace = kSpoolerGrace);
    ~SpoolPrinter() override;
    SpoolPrinter(const SpoolPrinter&) = delete;
    SpoolPrinter& operator=(const SpoolPrinter&) = delete;
    std::uint8_t Send(std::uint8_t byte) override;
    int Write(const std::string& bytes) override;

  private:
    bool EnsureRunning();
    bool Start();
    void EndInput();
    void Ended();
    std::vector<std::string> argv_;
    WritePatience patience_;
    std::chrono::milliseconds grace_;
    std::unique_ptr<base::ChildProcess> spooler_;
    UniqueFd socket_;
    LinuxTextFilter filter_;
};

}  // namespace qw::pc
