/*
 * Runs a program with its three standard streams on pipes and collects its output, its errors and
 * its status. The child is spawned first; then one poll loop feeds the input and drains both
 * outputs until they end or the deadline passes. Doing all three in one loop keeps either side
 * from blocking on a full pipe while the other waits. A child still running at the deadline is
 * killed, and once started it is reaped before the result is returned.
 */
#include "netware/remote/ssh_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/unique_fd/unique_fd.hpp"

extern char** environ;

namespace qw::netware {
namespace {

constexpr std::size_t kOutputCap = 1 << 20;
constexpr std::size_t kErrorCap = 64 * 1024;

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

bool MakePipe(Pipe& pipe) {
    int fds[2];
    // Close-on-exec keeps the parent's pipe ends out of the new program. If it inherited the write
    // end of its own input, it would not see that input end. The copies dup2 makes in the child do
    // not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pipe.read = UniqueFd(fds[0]);
    pipe.write = UniqueFd(fds[1]);
    return true;
}

pid_t Spawn(const std::vector<std::string>& argv, int in, int out, int err, int& error) {
    // Never looked up from the working directory, which others may be able to write.
    if (argv.empty() || !argv[0].starts_with('/')) {
        error = ENOENT;
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    // The working directory is the program's file directory, perhaps shared: nothing ssh
    // would read by a relative name may be found there.
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // RunSsh ignores SIGPIPE in this process, and an ignored signal stays ignored across exec, so
    // the child gets the default action back.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // posix_spawn takes pointers to writable characters. They point into these copies, which
    // therefore must live, unchanged, until the call returns.
    std::vector<std::string> copies = argv;
    std::vector<char*> pointers;
    for (std::string& word : copies) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    error = posix_spawn(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

int StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // A child ended by SIGKILL, signal 9, gives 137, the number a shell would show.
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

int Reap(pid_t pid) {
    int waitStatus = 0;
    while (waitpid(pid, &waitStatus, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return StatusOf(waitStatus);
}

// Moves what is readable on fd into text (up to cap); false at the end of the output.
bool Drain(UniqueFd& fd, std::string& text, std::size_t cap) {
    char buffer[4096];
    const ssize_t count = read(fd.Get(), buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (count <= 0) {
        // An invalid descriptor is how Run knows that this stream has ended.
        fd.Reset();
        return false;
    }
    const auto size = static_cast<std::size_t>(count);
    // Bytes past the cap are read and dropped, so the child does not stall on a full pipe. With
    // cap 1048576 and 1048000 bytes held, a read of 4096 adds 576.
    if (text.size() < cap) text.append(buffer, std::min(size, cap - text.size()));
    return true;
}

class Exchange {
  public:
    Exchange(UniqueFd in, UniqueFd out, UniqueFd err, std::string_view input)
        : in_(std::move(in)), out_(std::move(out)), err_(std::move(err)), input_(input) {
        // With nothing to send, closing at once lets the child see the end of its input.
        if (input_.empty()) in_.Reset();
        // A request may exceed the room in the pipe. A blocking write could then wait for ssh
        // while ssh waits for its output to be read.
        if (in_.Valid()) fcntl(in_.Get(), F_SETFL, O_NONBLOCK);
    }

    // Until both outputs have ended, or the deadline; false on the deadline.
    bool Run(std::chrono::steady_clock::time_point deadline, SshRun& run) {
        // The input is not part of the condition: once both outputs have ended, an unsent rest of
        // the request no longer matters.
        while (out_.Valid() || err_.Valid()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd fds[3] = {
                {in_.Get(), POLLOUT, 0}, {out_.Get(), POLLIN, 0}, {err_.Get(), POLLIN, 0}};
            const int ready = poll(fds, 3, static_cast<int>(left.count()));
            if (ready < 0 && errno != EINTR) return false;
            // After an interruption or an expired wait, the loop works out the remaining time
            // anew.
            if (ready <= 0) continue;
            // Tested for any event, since a closed pipe may report a hang-up or error without
            // POLLIN or POLLOUT; the read or write then finds out which.
            if (fds[0].revents != 0) Feed();
            if (fds[1].revents != 0) Drain(out_, run.out, kOutputCap);
            if (fds[2].revents != 0) Drain(err_, run.err, kErrorCap);
        }
        return true;
    }

  private:
    void Feed() {
        const ssize_t written = write(in_.Get(), input_.data(), input_.size());
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (written <= 0) {
            in_.Reset();  // ssh has gone: what it says on its way out tells why
            return;
        }
        input_.remove_prefix(static_cast<std::size_t>(written));
        // Closing the pipe marks the end of the request; the serving side reads until its input
        // ends.
        if (input_.empty()) in_.Reset();
    }

    UniqueFd in_, out_, err_;
    std::string_view input_;
};

}  // namespace

SshRun RunSsh(const std::vector<std::string>& argv, std::string_view input, int deadlineSeconds) {
    SshRun run;
    // A client that has gone must not take this program with it when its input is written.
    signal(SIGPIPE, SIG_IGN);
    Pipe in, out, err;
    if (!MakePipe(in) || !MakePipe(out) || !MakePipe(err)) {
        run.startErrno = errno;
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
    const pid_t pid = Spawn(argv, in.read.Get(), out.write.Get(), err.write.Get(), run.startErrno);
    if (pid < 0) return run;
    run.started = true;
    // The child has its own copies of these ends. While this process still held a write end,
    // reading would not reach the end of the output, and each run would last until its deadline.
    in.read.Reset();
    out.write.Reset();
    err.write.Reset();
    Exchange exchange(std::move(in.write), std::move(out.read), std::move(err.read), input);
    if (!exchange.Run(deadline, run)) {
        run.timedOut = true;
        // The kill must come before Reap, which waits without a limit.
        kill(pid, SIGKILL);
    }
    run.status = Reap(pid);
    return run;
}

}  // namespace qw::netware
