// Starting a program without any shell: an argument vector, a program found on the PATH of
// the environment given, standard input from /dev/null and standard output either into a
// given descriptor or, with standard error, into a pipe the caller reads as it comes.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qw::pc {

// The program file that running name would start: a name holding "/" is taken as it is,
// any other is looked up in the directories of pathValue (":"-separated, an empty entry
// meaning the current directory). Only executable regular files count. "" when none.
std::string FindOnPath(const std::string& name, const std::string& pathValue);

// The directories searched when the environment has no PATH.
std::string DefaultPath();

// "NAME=value" strings for a child's environment.
std::vector<std::string> EnvironmentStrings(const std::map<std::string, std::string>& environment);

class ChildProcess {
  public:
    struct StartFailure {
        int errnoValue = 0;
        bool programMissing = false;  // the program could not be found or executed
    };

    // Starts argv[0], found on the environment's PATH, with argv and that environment.
    // outputFd >= 0 becomes the program's standard output; otherwise standard output joins
    // standard error in the pipe. Returns the running program, or why it did not start.
    static std::unique_ptr<ChildProcess> Start(
        const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
        int outputFd, StartFailure& failure);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A program still running here (a stop request unwinding past it) is ended and reaped.
    ~ChildProcess();

    // The read end of the output pipe: readable when output or its end has come.
    int OutputFd() const { return outputFd_; }
    // Appends what has been written so far without blocking; false once the output ended.
    bool ReadOutput(std::string& into);

    // Readable once the program has ended, or -1 where the system offers no such descriptor.
    int ExitFd() const { return exitFd_; }
    // The exit status once the program has ended (128 + signal when a signal ended it).
    std::optional<int> TryReap();
    int Reap();  // blocks until the program has ended

  private:
    ChildProcess(pid_t pid, int outputFd);
    static int StatusFromWait(int waitStatus);

    pid_t pid_;
    int outputFd_;
    int exitFd_ = -1;
    std::optional<int> status_;
    bool outputEnded_ = false;
};

}  // namespace qw::pc
