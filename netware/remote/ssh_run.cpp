#include "netware/remote/ssh_run.hpp"

#include <signal.h>

#include <cerrno>
#include <iterator>

#include "base/process/process.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kOutputCap = 1 << 20;
constexpr std::size_t kErrorCap = 64 * 1024;

constexpr int kStopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
volatile sig_atomic_t relayedGroup = 0;

void RelayAndStop(int signalNumber) {
    if (relayedGroup > 0) kill(-relayedGroup, signalNumber);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);  // delivered, with its default action, when this returns
}

// ssh runs in a process group of its own, out of reach of an interrupt from the terminal
// or a stop request sent to this program: they are passed on to it, so that no ssh is left
// to deliver a message after this program was stopped. They wait, blocked, while ssh starts.
class StopRelay {
  public:
    StopRelay() {
        sigset_t stops;
        sigemptyset(&stops);
        for (const int number : kStopSignals) sigaddset(&stops, number);
        sigprocmask(SIG_BLOCK, &stops, &savedMask_);
        struct sigaction relay {};
        relay.sa_handler = RelayAndStop;
        relay.sa_mask = stops;
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            sigaction(kStopSignals[i], nullptr, &saved_[i]);
            // A signal this program was started to ignore stays ignored.
            if (saved_[i].sa_handler == SIG_DFL) sigaction(kStopSignals[i], &relay, nullptr);
        }
    }
    ~StopRelay() {
        Unblock();
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &saved_[i], nullptr);
        relayedGroup = 0;
    }
    StopRelay(const StopRelay&) = delete;
    StopRelay& operator=(const StopRelay&) = delete;

    // 0 once the group is reaped, as its number may then be given to another.
    void RelayTo(pid_t group) {
        relayedGroup = group;
        Unblock();
    }

  private:
    void Unblock() {
        if (blocked_) sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
        blocked_ = false;
    }
    sigset_t savedMask_{};
    bool blocked_ = true;
    struct sigaction saved_[std::size(kStopSignals)]{};
};

}  // namespace

SshRun RunSsh(const std::vector<std::string>& argv, std::string_view input, int deadlineSeconds) {
    SshRun run;
    // Never looked up from the working directory, which others may be able to write.
    if (argv.empty() || !argv[0].starts_with('/')) {
        run.startErrno = ENOENT;
        return run;
    }
    // A client that has gone must not take this program with it when its input is written.
    signal(SIGPIPE, SIG_IGN);
    const auto deadline = base::DeadlineAfter(deadlineSeconds);
    base::ChildProcess::Options options;
    options.program = argv[0];
    options.inputPipe = true;
    options.errorPipe = true;
    // The working directory is the program's file directory, perhaps shared: nothing ssh
    // would read by a relative name may be found there.
    options.directory.assign(1, '/');
    // The shared connection ssh leaves running serves the next run.
    options.adoptOrphans = false;
    base::ChildProcess::StartFailure failure;
    StopRelay relay;
    const auto ssh = base::ChildProcess::Start(argv, base::OwnEnvironment(), options, failure);
    if (!ssh) {
        run.startErrno = failure.errnoValue;
        return run;
    }
    run.started = true;
    relay.RelayTo(ssh->Pid());
    base::ChildProcess::Exchanged exchanged =
        ssh->Exchange(input, {deadline, kOutputCap, kErrorCap});
    relay.RelayTo(0);
    run.status = exchanged.status;
    run.timedOut = exchanged.timedOut;
    run.out = std::move(exchanged.output);
    run.err = std::move(exchanged.error);
    return run;
}

}  // namespace qw::netware
