// Starting a program without any shell: an argument vector, a program found on the PATH of
// the environment given, standard input from /dev/null, a given descriptor or a pipe the
// caller writes, and standard output and error each into a given descriptor or a pipe the
// caller reads as it comes. Each program runs in a process group of its own, which is ended
// with it; what it leaves running in another group or session is ended when the program
// exits (see inherited_processes.hpp), unless it is let go.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/process/write_watch.hpp"
#include "base/unique_fd/unique_fd.hpp"

namespace qw::base {

// The program file that running name would start, as a path that no later change of
// directory alters: a name holding "/" is taken as it is, any other is looked up in the
// directories of pathValue (":"-separated). An empty or relative entry (and a relative name)
// is taken from baseDirectory, the directory the user started in. Only executable regular
// files count. "" when none.
std::string FindOnPath(const std::string& name, const std::string& pathValue,
                       const std::string& baseDirectory);

// name on the environment's PATH (DefaultPath() when it has none), from the current
// directory.
std::string FindProgram(const std::string& name,
                        const std::map<std::string, std::string>& environment);

// The directories searched when the environment has no PATH.
std::string DefaultPath();

// "NAME=value" strings for a child's environment.
std::vector<std::string> EnvironmentStrings(const std::map<std::string, std::string>& environment);

// This program's own environment, for a child that gets it unchanged.
std::map<std::string, std::string> OwnEnvironment();

// A name for one run of the program, its children told it in their environment: eight hex
// digits, drawn at random.
std::string NewRunName();

// The deadlines of children run on this clock.
using DeadlineClock = std::chrono::steady_clock;
DeadlineClock::time_point DeadlineAfter(double seconds);
double SecondsUntil(DeadlineClock::time_point deadline);  // negative once it has passed

class ChildProcess {
  public:
    struct StartFailure {
        int errnoValue = 0;
        bool programMissing = false;  // the program could not be found or executed
    };

    struct Options {
        std::string program;  // the file to run; "" looks argv[0] up on the PATH now
        int outputFd = -1;    // >= 0: standard output; else it joins standard error in the pipe
        // > 0: the largest file the program and its own may write (its hard limit too, so
        // it cannot raise it); once the output file has reached it, the program is ended.
        long long fileSizeLimit = 0;
        // The instance the size limit's watch is made on, kept by the caller for its run;
        // none: one of the child's own.
        const WriteWatches* writeWatches = nullptr;
        int inputFd = -1;        // >= 0: standard input; else /dev/null or, with inputPipe, a pipe
        bool inputPipe = false;  // standard input from a pipe the caller writes (InputFd)
        int errorFd = -1;        // >= 0: standard error; else a pipe (see errorPipe)
        bool errorPipe =
            false;              // standard error into a pipe of its own (ErrorFd), not the output's
        std::string directory;  // the working directory it starts in; "" keeps ours
        // false: what it leaves running in a session of its own may outlive this program (a
        // connection it shares with the next run).
        bool adoptOrphans = true;
    };

    // What Exchange gives the program and takes from it.
    struct ExchangeLimits {
        std::chrono::steady_clock::time_point deadline;  // then the program and its group end
        std::size_t outputCap = 0;  // what comes beyond a cap is read and dropped
        std::size_t errorCap = 0;
    };
    struct Exchanged {
        std::string output;
        std::string error;
        bool timedOut = false;
        int status = -1;  // as Reap
    };

    // Starts the program with argv and the environment. Returns the running program, or
    // why it did not start.
    static std::unique_ptr<ChildProcess> Start(
        const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
        const Options& options, StartFailure& failure);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A program still running here (a stop request unwinding past it) is ended and reaped,
    // with all of its process group.
    ~ChildProcess();

    // The program's process id, which is also its process group's.
    pid_t Pid() const { return pid_; }
    // The read end of the output pipe: readable when output or its end has come.
    int OutputFd() const { return outputFd_.Get(); }
    // The read end of standard error's own pipe (with errorPipe), as OutputFd.
    int ErrorFd() const { return errorFd_.Get(); }
    // The write end of standard input's pipe (with inputPipe), non-blocking; closing it ends
    // the program's input.
    int InputFd() const { return inputFd_.Get(); }
    void CloseInput() { inputFd_.Reset(); }
    // Appends what has been written so far without blocking; false once the output ended.
    bool ReadOutput(std::string& into);

    // Readable when output (or its end) has come or the program has ended, and only at the
    // program's end once ReadOutput has seen the output end; -1 where the system cannot tell
    // when the program ends.
    int WakeFd() const { return wakeFd_.Get(); }
    // Whether the program has ended; it is not reaped, so its group can still be named. A
    // program whose output file has reached the size limit is ended here with its group: it
    // could write no more, but it could run on.
    bool HasEnded();
    // Ends what is left in the program's process group (a child it left running).
    void EndGroup() const;
    // Waits until the program has ended or the deadline has come; at the deadline it is ended
    // with its group. True when it ended by itself. Not reaped.
    bool AwaitEnd(std::chrono::steady_clock::time_point deadline);
    // Feeds input to the input pipe (then closes it) and reads the output and error pipes
    // until both have ended and the program too, or until the deadline ends it with its
    // group; then reaps it. A write to a program that has stopped reading fails here, so
    // the caller ignores SIGPIPE.
    Exchanged Exchange(std::string_view input, const ExchangeLimits& limits);
    // The exit status once the program has ended (128 + signal when a signal ended it).
    std::optional<int> TryReap();
    int Reap();  // blocks until the program has ended

  private:
    // Ends the program and its group at once, whether or not it left the group.
    void End() const;
    struct SizeWatch {
        UniqueFd file;                      // the output file, when its size is limited
        std::unique_ptr<WriteWatches> own;  // where the caller gave no instance
        WriteWatch writes;
        long long limit = 0;
    };
    struct Pipes {
        UniqueFd input;   // write end
        UniqueFd output;  // read ends
        UniqueFd error;
    };
    ChildProcess(pid_t pid, Pipes pipes, SizeWatch size);
    static int StatusFromWait(int waitStatus);
    void StopAtSizeLimit();
    void Reaped(int status);

    pid_t pid_;
    UniqueFd outputFd_;
    UniqueFd errorFd_;
    UniqueFd inputFd_;
    UniqueFd exitFd_;
    SizeWatch size_;
    UniqueFd wakeFd_;
    std::optional<int> status_;
    bool outputEnded_ = false;
};

}  // namespace qw::base
