#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/printer/printer_devices.hpp"
#include "platform/process/inherited_processes.hpp"
#include "platform/process/spawn_attributes.hpp"

extern char** environ;

namespace qw::pc {
namespace {

// The child's standard input is our socket (a socket, so a write to a command that has
// ended fails with EPIPE instead of raising SIGPIPE); its output goes nowhere, so it cannot
// scribble over the screen.
class SpoolFileActions {
  public:
    explicit SpoolFileActions(int inputFd) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_adddup2(&actions_, inputFd, 0);
        posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    }
    ~SpoolFileActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpoolFileActions(const SpoolFileActions&) = delete;
    SpoolFileActions& operator=(const SpoolFileActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// Looked at without reaping, so its process group can still be named.
bool Exited(pid_t pid) {
    siginfo_t info{};
    int done;
    do done = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    while (done < 0 && errno == EINTR);
    return done < 0 || info.si_pid != 0;
}

void Reaped(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    DisownChild(pid);
}

}  // namespace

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
// process group is ended (the spooler is still unreaped, so the group keeps its number).
void SpoolPrinter::EndInput() {
    if (pid_ < 0) return;
    socket_.Reset();
    // Through syscall(): the C library's header lacks C linkage for C++ in some versions.
    const UniqueFd exitFd(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
    if (exitFd.Valid()) {
        pollfd wait{exitFd.Get(), POLLIN, 0};
        while (poll(&wait, 1, static_cast<int>(grace_.count())) < 0 && errno == EINTR) {
        }
    }
    kill(-pid_, SIGKILL);
    Reaped(pid_);
    pid_ = -1;
}

bool SpoolPrinter::Start() {
    if (argv_.empty()) return false;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    UniqueFd ours(fds[0]);
    const UniqueFd theirs(fds[1]);
    std::vector<char*> arguments;
    for (auto& word : argv_) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    int result;
    {
        SpoolFileActions actions(theirs.Get());
        SpawnAttributes attributes;
        result = posix_spawnp(&pid_, arguments[0], actions.get(), attributes.get(),
                              arguments.data(), environ);
    }
    if (result != 0) {
        pid_ = -1;
        return false;
    }
    OwnChild(pid_);  // ended here, not as a process the program inherited
    socket_ = std::move(ours);
    return true;
}

// A command that has ended is started again at the next use: a new job.
bool SpoolPrinter::EnsureRunning() {
    if (pid_ >= 0 && Exited(pid_)) {
        kill(-pid_, SIGKILL);  // what the ended job left running
        Reaped(pid_);
        socket_.Reset();
        pid_ = -1;
    }
    return pid_ >= 0 || Start();
}

std::uint8_t SpoolPrinter::Send(std::uint8_t) {
    return EnsureRunning() ? kPrinterSelected : kPrinterAbsent;
}

int SpoolPrinter::Write(const std::string& bytes) {
    if (pid_ < 0 && !EnsureRunning()) return PrinterErrorFromErrno(ENODEV);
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
