#include "base/process/internal/limited_spawn.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/process/spawn_attributes.hpp"
#include "base/unique_fd/unique_fd.hpp"

namespace qw::base {
namespace {

// Between fork and exec only async-signal-safe calls; on failure the errno goes back
// through report, which the exec closes when it succeeds.
[[noreturn]] void RunInChild(const char* program, char* const argv[], char* const environment[],
                             const ChildSetup& setup, rlimit size, int report) {
    for (const int signal : kDefaultSignals) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    const rlimit core{0, 0};
    const int input = setup.inputFd >= 0 ? setup.inputFd : open("/dev/null", O_RDONLY);
    const bool ready = setpgid(0, 0) == 0 && setrlimit(RLIMIT_FSIZE, &size) == 0 &&
                       setrlimit(RLIMIT_CORE, &core) == 0 && input >= 0 &&
                       dup2(input, STDIN_FILENO) >= 0 && dup2(setup.outputFd, STDOUT_FILENO) >= 0 &&
                       dup2(setup.errorFd, STDERR_FILENO) >= 0 &&
                       (setup.directory == nullptr || chdir(setup.directory) == 0) &&
                       close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0 &&
                       sigprocmask(SIG_SETMASK, &none, nullptr) == 0;
    if (ready) execve(program, argv, environment);
    const int error = errno;
    [[maybe_unused]] const ssize_t told = write(report, &error, sizeof error);
    _exit(127);
}

// Never above the program's own limits, which only root could raise.
rlimit Lowered(rlim_t bytes) {
    rlimit own{RLIM_INFINITY, RLIM_INFINITY};
    getrlimit(RLIMIT_FSIZE, &own);
    return {std::min(own.rlim_cur, bytes), std::min(own.rlim_max, bytes)};
}

}  // namespace

int SpawnWithFileSizeLimit(pid_t& pid, const char* program, char* const argv[],
                           char* const environment[], const ChildSetup& setup, rlim_t bytes) {
    int reportFds[2];
    if (pipe2(reportFds, O_CLOEXEC) != 0) return errno;
    UniqueFd reportRead(reportFds[0]);
    UniqueFd reportWrite(reportFds[1]);
    // No handler of the program's may run in the child before it has its defaults.
    sigset_t all, saved;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved);
    pid = fork();
    if (pid == 0) {
        RunInChild(program, argv, environment, setup, Lowered(bytes), reportWrite.Get());
    }
    const int forkError = errno;
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    if (pid < 0) return forkError;
    reportWrite.Reset();
    int error = 0;
    ssize_t count;
    do count = read(reportRead.Get(), &error, sizeof error);
    while (count < 0 && errno == EINTR);
    if (count != static_cast<ssize_t>(sizeof error)) return 0;  // the program runs
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error;
}

}  // namespace qw::base
