#include "console/programs.hpp"

#include <cerrno>
#include <map>
#include <optional>
#include <string_view>

#include "base/environment/environment_names.hpp"
#include "base/process/process.hpp"
#include "console/dos_services.hpp"
#include "console/errors.hpp"
#include "console/per_run.hpp"
#include "console/screen.hpp"
#include "console/speaker.hpp"
#include "pc/machine/machine.hpp"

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

// How long the output of a program that has ended may take to drain: a process that left
// its group could hold the pipe open for ever.
constexpr double kDrainSeconds = 2;

void ShowWhatCame(base::ChildProcess& child, bool& outputOpen, const ProgramRun& run) {
    std::string chunk;
    outputOpen = child.ReadOutput(chunk);
    if (!chunk.empty() && run.onScreen) ShowOutput(chunk);
    KeepShown(run.shown, chunk);
}

// How long to wait for the program: up to the end of a pause beside it, else for ever.
double WaitLimit(const ProgramRun& run) {
    return run.pause != nullptr && !run.pause->Over() ? run.pause->Left() : -1;
}

// Shows the program's output as it comes until the program ends; the machine waits on the
// pipe and the program's end meanwhile, so nothing spins and typed keys are still taken in.
// A child it left running is ended with its group, so its output ends too.
int ShowOutputUntilEnd(base::ChildProcess& child, pc::Machine& machine, const ProgramRun& run) {
    bool outputOpen = true;
    if (child.WakeFd() < 0) {  // the end cannot be waited for: the output's end stands for it
        while (outputOpen) {
            ShowWhatCame(child, outputOpen, run);
            if (outputOpen) machine.IdleWatching(child.OutputFd(), WaitLimit(run));
        }
        return child.Reap();
    }
    while (!child.HasEnded()) {
        if (outputOpen) ShowWhatCame(child, outputOpen, run);
        if (!child.HasEnded()) machine.IdleWatching(child.WakeFd(), WaitLimit(run));
    }
    child.EndGroup();
    const auto deadline = base::DeadlineAfter(kDrainSeconds);
    while (outputOpen) {
        ShowWhatCame(child, outputOpen, run);
        const double left = base::SecondsUntil(deadline);
        if (!outputOpen || left <= 0) break;
        machine.IdleWatching(child.OutputFd(), left);
    }
    return child.Reap();
}

struct RunNameState {
    std::string name;
};

// The watches of the list file's growth share one instance for the run: see write_watch.hpp.
struct RunWatches {
    std::optional<base::WriteWatches> watches;
};

const base::WriteWatches& Watches() {
    std::optional<base::WriteWatches>& watches = PerRun<RunWatches>().watches;
    if (!watches) watches.emplace();
    return *watches;
}

// Drawn once per run, so that every command of the run is told the same.
const std::string& RunName() {
    std::string& name = PerRun<RunNameState>().name;
    if (name.empty()) name = base::NewRunName();
    return name;
}

std::map<std::string, std::string> ChildEnvironment(const pc::Machine& machine,
                                                    const ProgramRun& run) {
    std::map<std::string, std::string> environment = machine.dos.environment;
    environment[qw::environment::kCharset] = "CP437";
    environment[qw::environment::kRun] = RunName();
    for (const auto& [name, value] : run.environment) environment[name] = value;
    return environment;
}

}  // namespace

std::string FindProgram(const std::string& name) {
    return base::FindProgram(name, pc::TheMachine().dos.environment);
}

int RunProgram(const std::vector<std::string>& argv, const ProgramRun& run) {
    pc::Machine& machine = pc::TheMachine();
    base::ChildProcess::StartFailure failure;
    std::unique_ptr<base::ChildProcess> child;
    if (run.program.empty()) {
        failure = {ENOENT, true};
    } else {
        base::ChildProcess::Options options;
        options.program = run.program;
        options.outputFd = run.outputFd;
        options.fileSizeLimit = run.fileSizeLimit;
        if (run.fileSizeLimit > 0) options.writeWatches = &Watches();
        child = base::ChildProcess::Start(argv, ChildEnvironment(machine, run), options, failure);
    }
    if (!child) {
        if (run.pause != nullptr) run.pause->Finish();
        if (!failure.programMissing) RaiseError(ErrorNumberFromErrno(failure.errnoValue));
        constexpr std::string_view kMissing = "Bad command or file name";
        ConsolePrint(std::string(kMissing));
        ConsoleNewLine();
        KeepShown(run.shown, std::string(kMissing) + "\n");
        return kNotStarted;
    }
    int status = ShowOutputUntilEnd(*child, machine, run);
    machine.Flush();
    return status;
}

void RunAtEnd(const std::vector<std::string>& argv, const std::string& program) {
    constexpr double kEndSeconds = 10;
    try {
        if (program.empty()) return;
        base::ChildProcess::StartFailure failure;
        base::ChildProcess::Options options;
        options.program = program;
        auto child = base::ChildProcess::Start(argv, ChildEnvironment(pc::TheMachine(), {}),
                                               options, failure);
        // Its output is read and dropped (caps of nothing); past the deadline it is ended
        // with its group.
        if (child) child->Exchange({}, {.deadline = base::DeadlineAfter(kEndSeconds)});
    } catch (...) {
    }
}

}  // namespace qw
