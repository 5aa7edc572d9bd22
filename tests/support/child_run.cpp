/*
 * Forks and execs a program, then reports how it ended and what it wrote. StartChild prepares the
 * arguments, forks and hands the child to ExecChild; WaitForChild reaps that pid and reads the two
 * output files back. The halves are tied together by the pid and the scratch directory alone, so
 * both need the same directory, and two children running in one directory would overwrite each
 * other's output.
 */
#include "tests/support/child_run.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qw::test {
namespace {

// The pointers borrow the strings' own buffers, so the vector passed in must outlive the result
// unchanged. execve finds the end of the list by the closing null.
std::vector<char*> CStrings(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

bool Redirect(const std::string& path, int flags, int target) {
    const int fd = open(path.c_str(), flags, 0600);
    if (fd < 0) return false;
    // open returns the lowest free descriptor, which is the target itself when that one was
    // closed; closing it here would undo the redirection.
    if (fd == target) return true;
    const bool moved = dup2(fd, target) == target;
    close(fd);
    return moved;
}

// In the child: only async-signal-safe calls up to the exec.
[[noreturn]] void ExecChild(const ChildOptions& options, char* const* argv, char* const* env,
                            const std::string& outPath, const std::string& errPath) {
    // TIOCSCTTY below works only for a session leader without a controlling terminal, so this
    // comes first. Status 126 means the setup failed, 127 that the exec did.
    if (setsid() < 0) _exit(126);
    if (options.group != static_cast<gid_t>(-1) && setgid(options.group) != 0) _exit(126);
    if (!options.controllingTerminal.empty()) {
        const int tty = open(options.controllingTerminal.c_str(), O_RDWR);
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
        close(tty);
    }
    // O_NOCTTY keeps a terminal given as standard input from becoming the controlling one merely
    // by being opened.
    if (!Redirect(options.standardInput, O_RDONLY | O_NOCTTY, STDIN_FILENO) ||
        !Redirect(outPath, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO) ||
        !Redirect(errPath, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO)) {
        _exit(126);
    }
    execve(argv[0], argv, env);
    _exit(127);
}

int StatusFromWait(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // The shell's convention: a child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

}  // namespace

pid_t StartChild(const ChildOptions& options, const std::string& scratchDirectory) {
    const std::string outPath = scratchDirectory + "/child.out";
    const std::string errPath = scratchDirectory + "/child.err";
    // Both arrays are built before the fork, because the child may not allocate memory.
    std::vector<char*> argv = CStrings(options.argv);
    std::vector<char*> env = CStrings(options.environment);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) ExecChild(options, argv.data(), env.data(), outPath, errPath);
    return pid;
}

ChildResult WaitForChild(pid_t pid, const std::string& scratchDirectory) {
    int waitStatus = 0;
    // A signal handled in the test process can interrupt the wait, which is no failure of the
    // child.
    while (waitpid(pid, &waitStatus, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    return ChildResult{StatusFromWait(waitStatus), ReadFile(scratchDirectory + "/child.out"),
                       ReadFile(scratchDirectory + "/child.err")};
}

ChildResult RunChild(const ChildOptions& options, const std::string& scratchDirectory) {
    return WaitForChild(StartChild(options, scratchDirectory), scratchDirectory);
}

}  // namespace qw::test
