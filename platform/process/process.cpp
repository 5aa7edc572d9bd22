/*
 * Finds a program, starts it without a shell and follows it until it is reaped. Start prepares the
 * pipe, the argument and environment arrays and the child's descriptors, then spawns; the returned
 * ChildProcess holds the pipe's read end, a descriptor for the program's exit and one that watches
 * both. Callers drain ReadOutput and collect the status with TryReap or Reap. Once status_ is set
 * the pid may belong to another process, so it is neither signalled nor waited for again.
 */
#include "platform/process/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <utility>

#include "platform/process/spawn_attributes.hpp"

namespace qw::pc {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    // Directories usually pass the X_OK test too, so the file type is checked as well.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The child's descriptors: stdin /dev/null, stdout and stderr as asked, nothing else open.
class FileActions {
  public:
    FileActions(int stdoutFd, int pipeWriteFd) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        // When no output descriptor was asked for, both arguments are the pipe's write end and the
        // two streams arrive interleaved.
        posix_spawn_file_actions_adddup2(&actions_, stdoutFd, 1);
        posix_spawn_file_actions_adddup2(&actions_, pipeWriteFd, 2);
        // Last, because the descriptors duplicated above may themselves be numbered 3 or higher.
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

// The pointers lead into the given strings, which must outlive the result and stay unchanged; the
// closing null marks the end for posix_spawn.
std::vector<char*> PointerVector(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string PathOf(const std::map<std::string, std::string>& environment) {
    auto found = environment.find("PATH");
    // A PATH that is set but empty is kept: FindOnPath then reads it as one empty entry, the base
    // directory.
    return found == environment.end() ? DefaultPath() : found->second;
}

// With base "/w", "bin" becomes "/w/bin", "" becomes "/w" and "/bin" stays as it is.
std::string FromBase(const std::string& path, const std::string& baseDirectory) {
    if (path.starts_with('/')) return path;
    if (path.empty()) return baseDirectory;
    return baseDirectory + (baseDirectory.ends_with('/') ? "" : "/") + path;
}

std::string CurrentDirectory() {
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    return error ? std::string("/") : directory;
}

// A resource limit is inherited at the spawn: it is lowered around it and put back.
class LoweredLimit {
  public:
    LoweredLimit(int resource, rlim_t value) : resource_(resource) {
        if (value == RLIM_INFINITY || getrlimit(resource, &saved_) != 0) return;
        // A limit that is already as tight is left alone, so this never raises one.
        if (saved_.rlim_cur != RLIM_INFINITY && saved_.rlim_cur <= value) return;
        rlimit lowered = saved_;
        // Only the soft limit moves: an unprivileged process could not raise a lowered hard limit
        // again. The limit holds for the whole process, so the object should live no longer than
        // the spawn.
        lowered.rlim_cur = value;
        active_ = setrlimit(resource, &lowered) == 0;
    }
    ~LoweredLimit() {
        if (active_) setrlimit(resource_, &saved_);
    }
    LoweredLimit(const LoweredLimit&) = delete;
    LoweredLimit& operator=(const LoweredLimit&) = delete;

  private:
    int resource_;
    rlimit saved_{};
    bool active_ = false;
};

// A program that writes past the limit is ended by SIGXFSZ; it leaves no core file, which
// would be one more file it writes.
struct FileSizeLimit {
    // Zero or less means no limit: RLIM_INFINITY makes both members do nothing. With 1000, the
    // file size limit becomes 1000 and the core limit 0.
    explicit FileSizeLimit(long long bytes)
        : size(RLIMIT_FSIZE, bytes > 0 ? static_cast<rlim_t>(bytes) : RLIM_INFINITY),
          core(RLIMIT_CORE, bytes > 0 ? 0 : RLIM_INFINITY) {}
    LoweredLimit size;
    LoweredLimit core;
};

// One descriptor that is readable when either is.
UniqueFd EitherReadable(int first, int second) {
    // Without an exit descriptor there is nothing to combine, and the caller gets an invalid one.
    if (second < 0) return {};
    UniqueFd either(epoll_create1(EPOLL_CLOEXEC));
    if (!either.Valid()) return {};
    for (int fd : {first, second}) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (epoll_ctl(either.Get(), EPOLL_CTL_ADD, fd, &event) != 0) return {};
    }
    return either;
}

}  // namespace

// A name with a slash skips the search. Otherwise the first match wins: for "ls" in ":/bin" with
// base "/w", "/w/ls" is tried, then "/bin/ls".
std::string FindOnPath(const std::string& name, const std::string& pathValue,
                       const std::string& baseDirectory) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) {
        std::string program = FromBase(name, baseDirectory);
        return IsExecutableFile(program) ? program : std::string{};
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t end = pathValue.find(':', start);
        // For the last entry end is npos, and substr cuts the oversized length to what remains.
        std::string candidate = FromBase(pathValue.substr(start, end - start), baseDirectory);
        candidate += (candidate.ends_with('/') ? "" : "/") + name;
        if (IsExecutableFile(candidate)) return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

std::string FindProgram(const std::string& name,
                        const std::map<std::string, std::string>& environment) {
    // The PATH is that of the child's environment, not the one this process runs with.
    return FindOnPath(name, PathOf(environment), CurrentDirectory());
}

std::string DefaultPath() {
    std::size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return "/bin:/usr/bin";
    std::string value(size, '\0');
    confstr(_CS_PATH, value.data(), size);
    // confstr counts the terminating null, which must not stay in the string.
    value.resize(size - 1);
    return value;
}

std::vector<std::string> EnvironmentStrings(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> strings;
    strings.reserve(environment.size());
    for (const auto& [name, value] : environment) strings.push_back(name + "=" + value);
    return strings;
}

std::unique_ptr<ChildProcess> ChildProcess::Start(
    const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
    const Options& options, StartFailure& failure) {
    failure = {};
    // A program given in the options skips the search, while argv[0] is still passed on as the
    // name the program sees.
    std::string program = options.program;
    if (program.empty() && !argv.empty()) program = FindProgram(argv[0], environment);
    if (program.empty()) {
        failure = {ENOENT, true};
        return nullptr;
    }
    int pipeFds[2];
    // Close-on-exec keeps the write end out of programs started elsewhere; a copy held there would
    // delay the end of output.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        failure = {errno, false};
        return nullptr;
    }
    UniqueFd readEnd(pipeFds[0]);
    UniqueFd writeEnd(pipeFds[1]);
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environmentStrings = EnvironmentStrings(environment);
    std::vector<char*> argumentPointers = PointerVector(arguments);
    std::vector<char*> environmentPointers = PointerVector(environmentStrings);
    pid_t pid = 0;
    int result;
    {
        SpawnAttributes attributes;
        FileActions actions(options.outputFd >= 0 ? options.outputFd : writeEnd.Get(),
                            writeEnd.Get());
        // The limit is in force only until this block closes, just after the spawn.
        FileSizeLimit limit(options.fileSizeLimit);
        result = posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                             argumentPointers.data(), environmentPointers.data());
    }
    // While our own copy of the write end is open, reading would never reach the end of output.
    writeEnd.Reset();
    if (result != 0) {
        bool resources =
            result == ENOMEM || result == EAGAIN || result == EMFILE || result == ENFILE;
        // A shortage of memory, processes or descriptors says nothing about the program; other
        // errors, such as EACCES, count as a program that cannot be run.
        failure = {result, !resources};
        return nullptr;
    }
    // ReadOutput relies on this to return when the pipe is empty. The write end has its own flags,
    // so the child's writes still block.
    fcntl(readEnd.Get(), F_SETFL, fcntl(readEnd.Get(), F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, std::move(readEnd)));
}

// Through the system call itself: the C library's declaration of it is not usable from C++.
ChildProcess::ChildProcess(pid_t pid, UniqueFd outputFd)
    : pid_(pid),
      outputFd_(std::move(outputFd)),
      exitFd_(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0))),
      wakeFd_(EitherReadable(outputFd_.Get(), exitFd_.Get())) {}

ChildProcess::~ChildProcess() {
    if (!status_) {
        EndGroup();  // the program is being stopped: nothing may keep it waiting
        // Reaches the program even if the group signal did not. SIGKILL cannot be caught, so the
        // blocking Reap can follow.
        kill(pid_, SIGKILL);
        Reap();
    }
}

bool ChildProcess::HasEnded() const {
    if (status_) return true;
    siginfo_t info{};
    int done;
    // WNOWAIT leaves the program unreaped, so its pid stays reserved and the status can still be
    // collected. If it is still running the call succeeds with si_pid 0; an error counts as ended.
    do done = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    while (done < 0 && errno == EINTR);
    return done < 0 || info.si_pid != 0;
}

// Until the program is reaped its process group keeps its number, so this reaches no
// stranger's group.
void ChildProcess::EndGroup() const {
    if (!status_) kill(-pid_, SIGKILL);
}

bool ChildProcess::ReadOutput(std::string& into) {
    if (outputEnded_) return false;
    char buffer[4096];
    for (;;) {
        ssize_t count = read(outputFd_.Get(), buffer, sizeof buffer);
        if (count > 0) {
            into.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        outputEnded_ = true;  // end of output, or a read error that no retry mends
        // An ended pipe stays readable: from now on only the program's end wakes the waiter.
        if (wakeFd_.Valid()) epoll_ctl(wakeFd_.Get(), EPOLL_CTL_DEL, outputFd_.Get(), nullptr);
        // The last bytes are still reported with true, and the next call gives false. The test
        // covers all of into, including text the caller already had there.
        return !into.empty();
    }
}

// Exit code 3 gives 3; an end by SIGKILL, signal 9, gives 137.
int ChildProcess::StatusFromWait(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

std::optional<int> ChildProcess::TryReap() {
    if (status_) return status_;
    int waitStatus = 0;
    pid_t done;
    do done = waitpid(pid_, &waitStatus, WNOHANG);
    while (done < 0 && errno == EINTR);
    // Zero means still running and leaves status_ empty. A failed wait is stored as -1, so it is
    // not tried again.
    if (done != 0) status_ = done < 0 ? -1 : StatusFromWait(waitStatus);
    return status_;
}

// Drain the output first: a program blocked on a full pipe does not end, and this would wait with
// it.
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
