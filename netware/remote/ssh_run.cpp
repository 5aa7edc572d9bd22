#include "netware/remote/ssh_run.hpp"

#include <signal.h>

#include <cerrno>

#include "base/process/process.hpp"
#include "base/process/stop_relay.hpp"
#include "netware/remote/internal/ssh_child.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kOutputCap = 1 << 20;
constexpr std::size_t kErrorCap = 64 * 1024;

}  // namespace

std::unique_ptr<base::ChildProcess> StartSsh(const std::vector<std::string>& argv,
                                             int& startErrno) {
    base::ChildProcess::Options options;
    options.program = argv[0];
    options.inputPipe = true;
    options.errorPipe = true;
    // The working directory is the program's file directory, perhaps shared: nothing ssh
    // would read by a relative name may be found there.
    options.directory.assign(1, '/');
    // The shared connection ssh may leave running serves the run's other commands.
    options.adoptOrphans = false;
    base::ChildProcess::StartFailure failure;
    auto ssh = base::ChildProcess::Start(argv, base::OwnEnvironment(), options, failure);
    if (!ssh) startErrno = failure.errnoValue;
    return ssh;
}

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
    base::StopRelay relay;
    const auto ssh = StartSsh(argv, run.startErrno);
    if (!ssh) return run;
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
