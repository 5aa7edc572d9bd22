#include "main/user_list.hpp"

#include <utility>

#include "base/environment/environment_names.hpp"
#include "console/dos_services.hpp"
#include "console/errors.hpp"
#include "console/programs.hpp"
#include "console/screen.hpp"
#include "main/main_screen.hpp"
#include "main/temp_file.hpp"
#include "main/user_list_reader.hpp"

namespace qw {

namespace {

constexpr const char* kListCommand = "userlist";
// Ten thousand users list in about 460 KiB; a command that writes on and on is stopped
// here, before it fills the disk.
constexpr long long kListFileCap = 1 << 20;

// The temporary file goes on every way out of this stage: the list read, an error
// reported, a stop signal or the terminal closed unwinding past it.
class RemovedOnLeaving {
  public:
    explicit RemovedOnLeaving(std::string name) : name_(std::move(name)) {}
    ~RemovedOnLeaving() { DeleteFile(name_); }
    RemovedOnLeaving(const RemovedOnLeaving&) = delete;
    RemovedOnLeaving& operator=(const RemovedOnLeaving&) = delete;

  private:
    std::string name_;
};

bool ReachedCap(const UniqueFd& file) {
    return FileSize(file) >= kListFileCap;
}

// A list the command did not end well is never offered: a full disk cut it (what it wrote
// may end inside a name that is then another user's), it is too short or cut inside a line,
// or the command said it failed.
void RaiseIfNotWhole(int status, const UserList& list, const UniqueFd& file) {
    const bool started = status != kNotStarted;
    if (started && (status != 0 || list.errorNumber != 0) && DiskFullUnder(file)) {
        RaiseError(err::DiskFull);
    }
    if (list.errorNumber != 0) RaiseError(list.errorNumber);
    if (status != 0) RaiseError(err::DeviceIoError);
}

void ShowWaitScreen(const ProgramState& state) {
    ClearConsole();
    ColourRegion(1, 1, 25, 80, state.scheme.screenAttr);
    PrintColouredAt(2, 5, "Getting user list ... please wait", attr::Info);
    ConsoleNewLine();
}

UserList ReadUserList(const UniqueFd& file) {
    UserListReader reader;
    ReadFromStart(file, [&reader](std::string_view bytes) {
        reader.Feed(bytes);
        return true;
    });
    return reader.Finish();
}

void FetchDuringPause(ProgramState& state, TimedPause& pause) {
    state.startDir = CurrentDirectory();
    // Found where the user started, so the file directory (perhaps shared) cannot offer
    // programs of its own.
    state.listProgram = FindProgram(kListCommand);
    state.sendProgram = FindProgram(kSendCommand);
    if (!state.fileDir.empty()) ChangeDirectory(state.fileDir);

    TemporaryFile temp = CreateTemporaryFile(TempFilePrefix(state.fileDir, state.startDir));
    const RemovedOnLeaving removal(temp.name);
    // What the command says on standard error is its reason for a failure: kept for the
    // report after the end, beside the error it leads to, not painted over the screen.
    std::string said;
    const int status =
        RunProgram({kListCommand}, {.program = state.listProgram,
                                    .outputFd = temp.file.Get(),
                                    .fileSizeLimit = kListFileCap,
                                    .environment = {{environment::kServer, state.serverName}},
                                    .shown = &said,
                                    .onScreen = false,
                                    .pause = &pause});
    state.commandReasons = said;
    if (ReachedCap(temp.file)) RaiseError(err::DiskFull);
    UserList list = ReadUserList(temp.file);
    RaiseIfNotWhole(status, list, temp.file);
    state.report.AddReasons(std::exchange(state.commandReasons, {}));
    temp.file.Reset();
    state.userNames = std::move(list.names);
    state.userCount = list.userCount;
}

}  // namespace

void EndCommandsRun(const ProgramState& state) {
    if (!state.listProgram.empty()) RunAtEnd({kListCommand, "--end-run"}, state.listProgram);
}

// The list is fetched and read while the wait screen's second runs, so the user waits only
// for what is left of it after the second; nothing of it shows, and no failure is reported,
// before the second is over.
void FetchUserList(ProgramState& state) {
    ShowWaitScreen(state);
    TimedPause pause(1);
    try {
        FetchDuringPause(state, pause);
    } catch (const RuntimeError&) {
        pause.Finish();
        throw;
    }
    pause.Finish();
    if (!state.fileDir.empty() && state.fileDir != state.startDir) ChangeDirectory(state.startDir);
}

}  // namespace qw
