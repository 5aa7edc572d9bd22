/*
 * Finds a program file, starts it as a child and follows it until it is reaped. Start resolves the
 * program, makes the pipes asked for, spawns, and hands the parent's pipe ends and any size watch
 * to a ChildProcess. From then on status_ governs the object: while it is empty the process id
 * still belongs to the child and may be signalled; reaping fills it, through Reaped. ReadOutput
 * and HasEnded work without reaping, and WakeFd tells a caller when to call them.
 */
#include "base/process/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "base/process/inherited_processes.hpp"
#include "base/process/internal/limited_spawn.hpp"
#include "base/process/spawn_attributes.hpp"

extern char** environ;

namespace qw::base {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// The child's descriptors as set up, nothing else open.
class FileActions {
  public:
    explicit FileActions(const ChildSetup& setup) {
        posix_spawn_file_actions_init(&actions_);
        // The actions run in the child in the order added here. dup2 makes the copies on 0, 1 and
        // 2 without close-on-exec, so they stay open in the program.
        if (setup.inputFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions_, setup.inputFd, 0);
        } else {
            posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        }
        posix_spawn_file_actions_adddup2(&actions_, setup.outputFd, 1);
        posix_spawn_file_actions_adddup2(&actions_, setup.errorFd, 2);
        if (setup.directory != nullptr)
            posix_spawn_file_actions_addchdir_np(&actions_, setup.directory);
        // Last, because the descriptors copied above may be numbered 3 or more and must be open
        // until then.
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

// Both ends close on exec: the child gets its end through dup2 alone.
bool MakePipe(Pipe& pipe) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pipe.read = UniqueFd(fds[0]);
    pipe.write = UniqueFd(fds[1]);
    return true;
}

void SetNonBlocking(const UniqueFd& fd) {
    if (fd.Valid()) fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) | O_NONBLOCK);
}

// The pointers lead into the strings' own buffers, so strings must outlive the result and stay
// unchanged. The closing null is the end mark that exec expects.
std::vector<char*> PointerVector(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A PATH that is set but empty is not replaced by the default: FindOnPath then searches the base
// directory alone.
std::string PathOf(const std::map<std::string, std::string>& environment) {
    auto found = environment.find("PATH");
    return found == environment.end() ? DefaultPath() : found->second;
}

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

// One descriptor that is readable when either is, or the third (when there is one).
UniqueFd EitherReadable(int first, int second, int third) {
    // second is the descriptor for the program's end, -1 where pidfd_open failed. Without it a
    // waiter could sleep past that end, so it gets no descriptor at all. The other two may be
    // absent.
    if (second < 0) return {};
    UniqueFd either(epoll_create1(EPOLL_CLOEXEC));
    if (!either.Valid()) return {};
    for (int fd : {first, second, third}) {
        if (fd < 0) continue;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (epoll_ctl(either.Get(), EPOLL_CTL_ADD, fd, &event) != 0) return {};
    }
    return either;
}

}  // namespace

std::string FindOnPath(const std::string& name, const std::string& pathValue,
                       const std::string& baseDirectory) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) {
        std::string program = FromBase(name, baseDirectory);
        return IsExecutableFile(program) ? program : std::string{};
    }
    std::size_t start = 0;
    for (;;) {
        // For "/bin::lib" the rounds take "/bin", "" and "lib", the last two from baseDirectory.
        // In the last round end is npos, so the length reaches past the string and substr takes
        // the rest.
        std::size_t end = pathValue.find(':', start);
        std::string candidate = FromBase(pathValue.substr(start, end - start), baseDirectory);
        candidate += (candidate.ends_with('/') ? "" : "/") + name;
        if (IsExecutableFile(candidate)) return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

std::string FindProgram(const std::string& name,
                        const std::map<std::string, std::string>& environment) {
    return FindOnPath(name, PathOf(environment), CurrentDirectory());
}

std::string DefaultPath() {
    // The size counts the closing null, which the resize below drops again; 0 means the system has
    // no value.
    std::size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size == 0) return "/bin:/usr/bin";
    std::string value(size, '\0');
    confstr(_CS_PATH, value.data(), size);
    value.resize(size - 1);
    return value;
}

std::vector<std::string> EnvironmentStrings(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> strings;
    strings.reserve(environment.size());
    for (const auto& [name, value] : environment) strings.push_back(name + "=" + value);
    return strings;
}

std::map<std::string, std::string> OwnEnvironment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}

std::string NewRunName() {
    std::uint32_t bits = 0;
    if (getrandom(&bits, sizeof bits, 0) != sizeof bits) {
        bits = static_cast<std::uint32_t>(getpid()) ^
               static_cast<std::uint32_t>(DeadlineClock::now().time_since_epoch().count());
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(bits));
    return text;
}

std::unique_ptr<ChildProcess> ChildProcess::Start(
    const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
    const Options& options, StartFailure& failure) {
    failure = {};
    std::string program = options.program;
    if (program.empty() && !argv.empty()) program = FindProgram(argv[0], environment);
    if (program.empty()) {
        failure = {ENOENT, true};
        return nullptr;
    }
    if (options.adoptOrphans) AdoptOrphans();
    // The output pipe can also serve standard error: with outputFd given but neither errorFd nor
    // errorPipe, it is made for standard error alone.
    const bool outputPiped = options.outputFd < 0 || (options.errorFd < 0 && !options.errorPipe);
    Pipe input, output, error;
    if ((options.inputPipe && !MakePipe(input)) || (outputPiped && !MakePipe(output)) ||
        (options.errorPipe && !MakePipe(error))) {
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
        ChildSetup setup;
        setup.inputFd = options.inputPipe ? input.read.Get() : options.inputFd;
        setup.outputFd = options.outputFd >= 0 ? options.outputFd : output.write.Get();
        setup.errorFd = options.errorFd >= 0 ? options.errorFd
                        : options.errorPipe  ? error.write.Get()
                                             : output.write.Get();
        if (!options.directory.empty()) setup.directory = options.directory.c_str();
        const SpawnAttributes attributes;
        const FileActions actions(setup);
        if (options.fileSizeLimit > 0) {
            result = SpawnWithFileSizeLimit(pid, program.c_str(), argumentPointers.data(),
                                            environmentPointers.data(), setup,
                                            static_cast<rlim_t>(options.fileSizeLimit));
        } else {
            result = posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(),
                                 argumentPointers.data(), environmentPointers.data());
        }
    }
    // Of the errors a spawn gives, only a shortage of memory, processes or descriptors leaves
    // programMissing false: EACCES sets it, EMFILE does not.
    if (result != 0) {
        bool resources =
            result == ENOMEM || result == EAGAIN || result == EMFILE || result == ENFILE;
        failure = {result, !resources};
        return nullptr;
    }
    // Must come before any ReapEndedOrphans: an unlisted child would be taken for an inherited one
    // and its status lost.
    OwnChild(pid);
    // The child's ends stay in the local pipes and close on return. A write end kept open here
    // would keep ReadOutput from ever seeing the end.
    Pipes pipes{std::move(input.write), std::move(output.read), std::move(error.read)};
    // Only the parent's ends: each end of a pipe has flags of its own, so the child's reads and
    // writes still block.
    for (const UniqueFd* end : {&pipes.input, &pipes.output, &pipes.error}) SetNonBlocking(*end);
    SizeWatch size;
    if (options.fileSizeLimit > 0 && options.outputFd >= 0) {
        size.file = UniqueFd(fcntl(options.outputFd, F_DUPFD_CLOEXEC, 3));
        size.limit = options.fileSizeLimit;
        const WriteWatches* on = options.writeWatches;
        if (on == nullptr) on = (size.own = std::make_unique<WriteWatches>()).get();
        size.writes = WriteWatch(*on, size.file.Get());
    }
    // The constructor builds wakeFd_ from outputFd_, exitFd_ and size_. Members are initialised in
    // the order the class declares them, so wakeFd_ must stay declared after those three. A
    // program that has already ended can still be opened by its id there, since it is not yet
    // reaped.
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, std::move(pipes), std::move(size)));
}

// Through the system call itself: the C library's declaration of it is not usable from C++.
ChildProcess::ChildProcess(pid_t pid, Pipes pipes, SizeWatch size)
    : pid_(pid),
      outputFd_(std::move(pipes.output)),
      errorFd_(std::move(pipes.error)),
      inputFd_(std::move(pipes.input)),
      exitFd_(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0))),
      size_(std::move(size)),
      wakeFd_(EitherReadable(outputFd_.Get(), exitFd_.Get(), size_.writes.Fd())) {}

ChildProcess::~ChildProcess() {
    if (!status_) {
        End();  // the program is being stopped: nothing may keep it waiting
        Reap();
    }
}

bool ChildProcess::HasEnded() {
    if (status_) return true;
    StopAtSizeLimit();
    siginfo_t info{};
    int done;
    // WNOWAIT leaves the program to be reaped later; with WNOHANG si_pid stays 0 while it runs. A
    // failed wait counts as ended, so that nobody goes on waiting for a child that cannot be
    // waited for.
    do done = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    while (done < 0 && errno == EINTR);
    return done < 0 || info.si_pid != 0;
}

void ChildProcess::StopAtSizeLimit() {
    if (!size_.writes.Valid()) return;
    // Drained before the size is read: a write that comes in between is still pending for the next
    // wake, whereas draining afterwards could swallow it unseen.
    size_.writes.Drain();
    struct stat info {};
    // With a limit of 1000, a size of 999 lets the program run on and 1000 ends it. st_size is the
    // whole file, with whatever it held before the start.
    if (fstat(size_.file.Get(), &info) != 0 || info.st_size < size_.limit) return;
    End();
    size_.writes.Reset();  // nothing more to watch: it is ending
}

// Until the program is reaped its process group keeps its number, so this reaches no
// stranger's group.
void ChildProcess::EndGroup() const {
    if (!status_) kill(-pid_, SIGKILL);
}

// The second kill does not look at status_, and a reaped id may already belong to another process.
// Call this only while status_ is empty, as the destructor and HasEnded make sure of.
void ChildProcess::End() const {
    EndGroup();
    kill(pid_, SIGKILL);
}

bool ChildProcess::ReadOutput(std::string& into) {
    if (outputEnded_) return false;
    char buffer[4096];
    for (;;) {
        // The descriptor is non-blocking, so the loop empties the pipe and leaves at EAGAIN. With
        // no output pipe it is -1, and the failed read counts as the end.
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
        // True when into holds anything, even from earlier calls, so the caller still handles the
        // last bytes; the next call returns false.
        return !into.empty();
    }
}

// An exit with 3 gives 3, an end by SIGKILL (9) gives 137.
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
    // 0 means still running and leaves status_ empty. A failed wait is recorded as -1, so later
    // calls return that and do not wait again.
    if (done != 0) Reaped(done < 0 ? -1 : StatusFromWait(waitStatus));
    return status_;
}

int ChildProcess::Reap() {
    if (status_) return *status_;
    int waitStatus = 0;
    pid_t done;
    do done = waitpid(pid_, &waitStatus, 0);
    while (done < 0 && errno == EINTR);
    Reaped(done < 0 ? -1 : StatusFromWait(waitStatus));
    return *status_;
}

// What the program left behind in another session or group has come back to this one as
// its parent ended; those that have ended are reaped here. The rest (ssh's shared
// connection among them) are ended when the program exits.
void ChildProcess::Reaped(int status) {
    // Set first: the id is no longer the child's, and from here on EndGroup does nothing.
    status_ = status;
    // The system may now give the number to another process; left on the list, it would hide an
    // inherited one from ReapEndedOrphans and EndOrphans.
    DisownChild(pid_);
    ReapEndedOrphans();
}

}  // namespace qw::base
