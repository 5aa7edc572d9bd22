#include "main/user_list.hpp"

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
// Tells the list command which server was chosen; its command line stays bare.
constexpr const char* kServerSetting = "QUILLWIRE_SERVER";

void ShowWaitScreen(const ProgramState& state) {
    ClearConsole();
    ColourRegion(1, 1, 25, 80, state.scheme.screenAttr);
    PrintColouredAt(2, 5, "Getting user list ... please wait", attr::Info);
    ConsoleNewLine();
}

UserList ReadUserList(const FileDescriptor& file) {
    UserListReader reader;
    ReadFromStart(file, [&reader](std::string_view bytes) { return reader.Feed(bytes); });
    return reader.Finish();
}

}  // namespace

void FetchUserList(ProgramState& state) {
    ReplaceChar(state.messageText, " ", "\xFF");
    ShowWaitScreen(state);
    Pause(1);
    state.startDir = CurrentDirectory();
    if (!state.fileDir.empty()) ChangeDirectory(state.fileDir);

    // An error from here on leaves the file closed but in place, as the report ends the run.
    TemporaryFile temp = CreateTemporaryFile(TempFilePrefix(state.fileDir, state.startDir));
    state.tempFile = temp.name;
    RunProgram({kListCommand}, temp.file.get(), {{kServerSetting, state.serverName}});
    UserList list = ReadUserList(temp.file);
    if (list.errorNumber != 0) RaiseError(list.errorNumber);
    temp.file.Close();
    RemoveFile(state.tempFile);

    if (!state.fileDir.empty() && state.fileDir != state.startDir) ChangeDirectory(state.startDir);
    state.userNames = std::move(list.names);
    state.userCount = list.userCount;
}

}  // namespace qw
