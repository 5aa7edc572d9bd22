#include "console/programs.hpp"

#include <cerrno>
#include <string_view>

#include "console/errors.hpp"
#include "console/screen.hpp"
#include "console/speaker.hpp"
#include "platform/machine.hpp"
#include "platform/process.hpp"

namespace qw {

namespace {

constexpr int kTabWidth = 8;
// Of a flood of output only its end is kept for the caller.
constexpr std::size_t kShownTail = 64 * 1024;

void KeepShown(std::string* shown, std::string_view output) {
    if (shown == nullptr) return;
    *shown += output;
    if (shown->size() > 2 * kShownTail) shown->erase(0, shown->size() - kShownTail);
}

// The few control characters a command's output uses act as the console would act on
// them; every other byte shows as its code page 437 character.
void ShowControl(char control) {
    switch (control) {
        case '\n':
            ConsoleNewLine();
            break;
        case '\r':
            Locate(CursorRow(), 1);
            break;
        case '\t':
            ConsolePrint(std::string(kTabWidth - (CursorColumn() - 1) % kTabWidth, ' '));
            break;
        case '\b':
            if (CursorColumn() > 1) Locate(CursorRow(), CursorColumn() - 1);
            break;
        case '\a':
            Beep();
            break;
        default:
            ConsolePrint(std::string(1, control));
            break;
    }
}

bool IsConsoleControl(char byte) {
    return byte == '\n' || byte == '\r' || byte == '\t' || byte == '\b' || byte == '\a';
}

void ShowOutput(std::string_view bytes) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && !IsConsoleControl(bytes[i])) continue;
        if (i > start) ConsolePrint(std::string(bytes.substr(start, i - start)));
        if (i < bytes.size()) ShowControl(bytes[i]);
        start = i + 1;
    }
}

// Shows the program's output as it comes; the machine waits on the pipe meanwhile, so
// nothing spins and typed keys are still taken in.
void ShowOutputUntilEnd(pc::ChildProcess& child, pc::Machine& machine, std::string* shown) {
    std::string chunk;
    while (child.ReadOutput(chunk)) {
        if (chunk.empty()) {
            machine.host().Wait(machine, -1, child.OutputFd());
            continue;
        }
        ShowOutput(chunk);
        KeepShown(shown, chunk);
        chunk.clear();
    }
}

int WaitForExit(pc::ChildProcess& child, pc::Machine& machine) {
    if (child.ExitFd() < 0) return child.Reap();
    for (;;) {
        if (auto status = child.TryReap()) return *status;
        machine.host().Wait(machine, -1, child.ExitFd());
    }
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv, int outputFd, std::string* shown) {
    pc::Machine& machine = pc::TheMachine();
    pc::ChildProcess::StartFailure failure;
    auto child = pc::ChildProcess::Start(argv, machine.dos.environment, outputFd, failure);
    if (!child) {
        if (!failure.programMissing) RaiseError(ErrorNumberFromErrno(failure.errnoValue));
        constexpr std::string_view kMissing = "Bad command or file name";
        ConsolePrint(std::string(kMissing));
        ConsoleNewLine();
        KeepShown(shown, std::string(kMissing) + "\n");
        return -1;
    }
    ShowOutputUntilEnd(*child, machine, shown);
    int status = WaitForExit(*child, machine);
    machine.host().Flush(machine);
    return status;
}

}  // namespace qw
