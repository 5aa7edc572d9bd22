#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <utility>

#include "base/process/process.hpp"
#include "pc/printer/printer_devices.hpp"

namespace qw::pc {

std::vector<std::string> SplitOnBlanks(const std::string& commandLine) {
    std::vector<std::string> words;
    std::size_t at = 0;
    for (;;) {
        at = commandLine.find_first_not_of(" \t", at);
        if (at == std::string::npos) return words;
        const std::size_t end = commandLine.find_first_of(" \t", at);
        words.push_back(commandLine.substr(at, end - at));
        at = end;
    }
}

SpoolPrinter::SpoolPrinter(std::vector<std::string> argv, WritePatience patience,
                           std::chrono::milliseconds grace)
    : argv_(std::move(argv)), patience_(patience), grace_(grace) {}

SpoolPrinter::~SpoolPrinter() {
    EndInput();
}

// The spooler takes the job once its input ends; it is given a bounded time, then its
// process group is ended.
void SpoolPrinter::EndInput() {
    if (!spooler_) return;
    socket_.Reset();
    spooler_->AwaitEnd(std::chrono::steady_clock::now() + grace_);
    Ended();
}

// What the ended job left running in its group goes with it.
void SpoolPrinter::Ended() {
    spooler_->EndGroup();
    spooler_->Reap();
    spooler_.reset();
    socket_.Reset();
}

// The child's standard input is our socket (a socket, so a write to a command that has
// ended fails with EPIPE instead of raising SIGPIPE); its output goes nowhere, so it cannot
// scribble over the screen. The program adopts what it leaves running, in a session of its
// own too, and ends that with itself: a spooler hands its job on to a print service (which
// is no child of it) within its grace.
bool SpoolPrinter::Start() {
    if (argv_.empty()) return false;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    UniqueFd ours(fds[0]);
    const UniqueFd theirs(fds[1]);
    const UniqueFd nowhere(open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!nowhere.Valid()) return false;
    base::ChildProcess::Options options;
    options.inputFd = theirs.Get();
    options.outputFd = nowhere.Get();
    options.errorFd = nowhere.Get();
    base::ChildProcess::StartFailure failure;
    spooler_ = base::ChildProcess::Start(argv_, base::OwnEnvironment(), options, failure);
    if (!spooler_) return false;
    socket_ = std::move(ours);
    return true;
}

// A command that has ended is started again at the next use: a new job.
bool SpoolPrinter::EnsureRunning() {
    if (spooler_ && spooler_->HasEnded()) Ended();
    return spooler_ || Start();
}

std::uint8_t SpoolPrinter::Send(std::uint8_t) {
    return EnsureRunning() ? kPrinterSelected : kPrinterAbsent;
}

int SpoolPrinter::Write(const std::string& bytes) {
    if (!spooler_ && !EnsureRunning()) return PrinterErrorFromErrno(ENODEV);
    const std::string text = filter_.Convert(bytes);
    const int error = WriteFully(
        [this](const char* data, std::size_t size) -> long {
            const ssize_t sent = send(socket_.Get(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            return sent >= 0 ? sent : -errno;
        },
        text, patience_);
    return error == 0 ? 0 : PrinterErrorFromErrno(error);
}

}  // namespace qw::pc
