// Run-time failures carry their error number to the one handler; leaving the program
// unwinds to main.
#pragma once

#include <stdexcept>
#include <string>

namespace qw {

// Error numbers used by the platform mapping (the handler knows the messages).
namespace err {
constexpr int IllegalFunctionCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DeviceTimeout = 24;
constexpr int DeviceFault = 25;
constexpr int OutOfPaper = 27;
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyExists = 58;
constexpr int DeviceIoError = 57;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int BadFileName = 64;
constexpr int PermissionDenied = 70;
constexpr int DiskNotReady = 71;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
}  // namespace err

struct RuntimeError : std::runtime_error {
    int number;
    explicit RuntimeError(int errorNumber, const std::string& what = {})
        : std::runtime_error(what.empty() ? "error " + std::to_string(errorNumber) : what),
          number(errorNumber) {}
};

// The program ends: unwinds to main, which restores the terminal and returns status.
struct ProgramExit {
    int status = 0;
};
// Every chosen recipient was sent to, or the user left before sending.
inline constexpr int kExitDone = 0;
// A send failed, or an error was reported.
inline constexpr int kExitFailed = 1;

[[noreturn]] void RaiseError(int number);
// The error number for an errno value of a failed system call.
int ErrorNumberFromErrno(int errnoValue);

}  // namespace qw
