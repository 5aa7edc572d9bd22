// Running a program and waiting for it: spawned directly with an argument vector (no
// shell parses anything), its output shown on the console screen or sent to a file.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qw {

class TimedPause;

// The program file name stands for on the PATH of the program's environment, as an
// absolute path (an empty or relative entry counts from the current directory): looked up
// before the directory changes, so a later change cannot make it another program. "" when
// there is none.
std::string FindProgram(const std::string& name);

struct ProgramRun {
    std::string program;          // the file to run, from FindProgram; "" when none was found
    int outputFd = -1;            // >= 0: the program's standard output
    long long fileSizeLimit = 0;  // > 0: the largest file the program and its children may write
    std::map<std::string, std::string> environment{};  // added to the program's own, this run only
    // When given, what the screen showed of the program is appended here (of more than
    // 128 KiB, only the last 64 KiB or more).
    std::string* shown = nullptr;
    // False: what the program writes to the screen is only kept in shown, not painted over
    // the program's own screen.
    bool onScreen = true;
    // When given, a pause that runs on while the program is waited for (a key still ends it);
    // a program that cannot start is reported only once it is over.
    TimedPause* pause = nullptr;
};

// RunProgram's status for a program that could not be started.
inline constexpr int kNotStarted = -1;

// Runs the program with argv, in a process group of its own. Unless run.outputFd >= 0 its
// output is shown on the screen at the cursor through the console's ordinary output; what
// it writes to standard error always is. Once it ends, whatever it left running in its
// group is ended. Returns the exit status, or -1 when it could not be started ("Bad
// command or file name" is then shown); a lack of system resources (descriptors,
// processes) raises the matching run-time error instead.
int RunProgram(const std::vector<std::string>& argv, const ProgramRun& run = {});

// Runs the program once the run is over (also while a stop unwinds): nothing is shown, its
// output is dropped, and it is waited for at most a few seconds. Never throws.
void RunAtEnd(const std::vector<std::string>& argv, const std::string& program);

}  // namespace qw
