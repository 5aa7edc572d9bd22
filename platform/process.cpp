/*
 * Finds a command on the PATH of the environment it is given, spawns it with a pipe for its
 * output, and collects that output and its exit status. Start resolves the program, builds the
 * argument and environment arrays and hands the pipe's read end to the new ChildProcess.
 * ReadOutput then drains that pipe without blocking, while TryReap and Reap store the status once,
 * so later calls and the destructor do not wait for the same pid again.
 */
#include "platform/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/spawn_attributes.hpp"

namespace qw::pc {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    // Directories usually pass the X_OK test too, so the regular-file check is what rules them
    // out.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The child's descriptors: stdin /dev/null, stdout and stderr as asked, nothing else open.
class FileActions {
  public:
    // The actions run in the child in the order they are added. The closing from 3 up must come
    // last, since it also closes the descriptors that were just duplicated. The copies on 1 and 2
    // stay open across the exec even though the originals are close-on-exec.
    FileActions(int stdoutFd, int pipeWriteFd) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions_, stdoutFd, 1);
        posix_spawn_file_actions_adddup2(&actions_, pipeWriteFd, 2);
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// The pointers refer into the given strings, which must outlive the result and stay unmodified
// while it is used. The null at the end marks the end of the array for posix_spawn.
std::vector<char*> PointerVector(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string PathOf(const std::map<std::string, std::string>& environment) {
    auto found = environment.find("PATH");
    return found == environment.end() ? DefaultPath() : found->second;
}

}  // namespace

// A name with a slash is taken as a path and not searched for. Otherwise the first match wins, and
// an empty entry means the current directory: "/bin::/usr/bin" with "lp" tries /bin/lp, ./lp and
// /usr/bin/lp. Returns an empty string when nothing fits.
std::string FindOnPath(const std::string& name, const std::string& pathValue) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string{};
    std::size_t start = 0;
    for (;;) {
        std::size_t end = pathValue.find(':', start);
        std::string directory = pathValue.substr(start, end - start);
        std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

std::string DefaultPath() {
    std::size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return "/bin:/usr/bin";
    std::string value(size, '\0');
    confstr(_CS_PATH, value.data(), size);
    // The size from confstr counts the terminating null, which must not become part of the string.
    value.resize(size - 1);
    return value;
}

std::vector<std::string> EnvironmentStrings(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> strings;
    strings.reserve(environment.size());
    for (const auto& [name, value] : environment) strings.push_back(name + "=" + value);
    return strings;
}

// Returns null on failure, with the error number and a flag in failure. The flag is false when the
// pipe could not be made or the system was short of memory, processes or descriptors, and true
// when the command was not found or could not be started for another reason.
std::unique_ptr<ChildProcess> ChildProcess::Start(
    const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
    int outputFd, StartFailure& failure) {
    failure = {};
    std::string program = argv.empty() ? std::string{} : FindOnPath(argv[0], PathOf(environment));
    if (program.empty()) {
        failure = {ENOENT, true};
        return nullptr;
    }
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        failure = {errno, false};
        return nullptr;
    }
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environmentStrings = EnvironmentStrings(environment);
    std::vector<char*> argumentPointers = PointerVector(arguments);
    std::vector<char*> environmentPointers = PointerVector(environmentStrings);
    pid_t pid = 0;
    int result;
    {
        SpawnAttributes attributes;
        // With a negative outputFd both output streams share the pipe; otherwise the pipe carries
        // standard error alone.
        FileActions actions(outputFd >= 0 ? outputFd : pipeFds[1], pipeFds[1]);
        result = posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                             argumentPointers.data(), environmentPointers.data());
    }
    // The parent must give up its copy of the write end, or reading would never reach end of file
    // after the child has finished.
    close(pipeFds[1]);
    if (result != 0) {
        close(pipeFds[0]);
        bool resources =
            result == ENOMEM || result == EAGAIN || result == EMFILE || result == ENFILE;
        failure = {result, !resources};
        return nullptr;
    }
    // Only the read end becomes non-blocking; the child's writes to a full pipe still wait.
    fcntl(pipeFds[0], F_SETFL, fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, pipeFds[0]));
}

// Through the system call itself: the C library's declaration of it is not usable from C++.
ChildProcess::ChildProcess(pid_t pid, int outputFd) : pid_(pid), outputFd_(outputFd) {
    exitFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
    // Once a status is stored the pid may already belong to another process, so the kill is
    // limited to a child not yet reaped. Reaping after it leaves no zombie.
    if (!status_) {
        kill(pid_, SIGKILL);  // the program is being stopped: nothing may keep it waiting
        Reap();
    }
    close(outputFd_);
    if (exitFd_ >= 0) close(exitFd_);
}

// Appends what is available now. True means the pipe is still open, or that it has ended but into
// holds text, counting what the caller had there before; after the end, further calls return
// false.
bool ChildProcess::ReadOutput(std::string& into) {
    if (outputEnded_) return false;
    char buffer[4096];
    for (;;) {
        ssize_t count = read(outputFd_, buffer, sizeof buffer);
        if (count > 0) {
            into.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        outputEnded_ = true;  // end of output, or a read error that no retry mends
        return !into.empty();
    }
}

int ChildProcess::StatusFromWait(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // Follows the shell's convention: a child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

std::optional<int> ChildProcess::TryReap() {
    if (status_) return status_;
    int waitStatus = 0;
    pid_t done;
    do done = waitpid(pid_, &waitStatus, WNOHANG);
    while (done < 0 && errno == EINTR);
    // Zero from waitpid means the child is still running, so the status stays empty and a later
    // call asks again. A failed wait is stored as -1, which ends the asking.
    if (done != 0) status_ = done < 0 ? -1 : StatusFromWait(waitStatus);
    return status_;
}

// Blocks until the child ends, unless its status is already known.
int ChildProcess::Reap() {
    if (status_) return *status_;
    int waitStatus = 0;
    pid_t done;
    do done = waitpid(pid_, &waitStatus, 0);
    while (done < 0 && errno == EINTR);
    status_ = done < 0 ? -1 : StatusFromWait(waitStatus);
    return *status_;
}

}  // namespace qw::pc
