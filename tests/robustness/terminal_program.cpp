/*
 * Runs the program in a tmux pane inside a throwaway directory, types its way to a chosen stage
 * and on to the end, and reports how it left the terminal. Tests adjust the environment, the
 * listing and the fake commands first, because launching freezes the environment into the script
 * run.sh. That script and the fake commands report back through small files under root: before,
 * stderr, status and after from the script, and a .pid file from each command written by
 * WriteCommand. The rest is polling: screen text tells when to press the next key, and a non-empty
 * after file tells that the run is over.
 */
#include "tests/robustness/terminal_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/robustness/processes.hpp"
#include "tests/support/user_listing.hpp"

namespace qw::test {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as "", so the pollers can ask for a file before the script
// has written it.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string kListing = test::Listing({"ALICE", "BOB", "CAROL"});

// What stands on the screen in the program's timed pauses before it ends.
constexpr const char* kReturning = "Returning to system";
constexpr const char* kNoneSelected = "No users selected";
constexpr const char* kSent = "Message sent to";

}  // namespace

// On a skip, root is still empty, which is how TearDown knows there is nothing to remove. mkdtemp
// replaces the X's in pattern in place, so the string holds the real name afterwards.
void TerminalProgramTest::SetUp() {
    if (TmuxSession::TmuxPath().empty()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "qw-robust-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = fs::canonical(pattern);
    binDir = root / "bin";
    filesDir = root / "files";
    for (const fs::path& dir : {binDir, filesDir, root / "work"}) fs::create_directory(dir);
    for (const char* command : {"userlist", "SEND"}) {
        fs::copy_file(fs::path(QW_FIXTURE_DIR) / command, binDir / command);
    }
    SetListing(kListing);
    program = QW_PROGRAM;
    // Goes into the run script unquoted, so the wrapper may carry arguments of its own.
    if (const char* wrapper = std::getenv("QW_TEST_PROGRAM_WRAPPER")) wrapper_ = wrapper;
    // The program's whole environment, since the script starts it with env -i. binDir comes first
    // in PATH so that the fake userlist and SEND are found ahead of installed ones.
    environment = {
        {"PATH", binDir.string() + ":/usr/bin:/bin"},
        {"TERM", "tmux-256color"},
        {"LANG", "C.UTF-8"},
        {"S_SERVER", "FS1"},
        {"S_USER", "JOE"},
        {"S_FILEDIR", filesDir.string() + "/"},
        {"QW_TEST_USERLIST", (root / "listing").string()},
        {"QW_TEST_SEND_LOG", (root / "send.log").string()},
    };
}

void TerminalProgramTest::TearDown() {
    session_.reset();
    for (int gate : gates_) close(gate);
    gates_.clear();
    if (root.empty()) return;
    // Commands this test started and the program left behind (a failure already says so).
    // A command that ended long ago may have had its id given to a process of another test
    // running alongside: only one that still carries this test's directory is ours.
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path().extension() != ".pid") continue;
        // An empty or garbled file gives 0, and the pid > 0 test below matters: kill with 0 would
        // signal the test's own process group.
        const int pid = std::atoi(ReadFile(entry.path()).c_str());
        if (pid > 0 && ProcessRunning(pid) && ProcessMentions(pid, root.string() + "/"))
            kill(pid, SIGKILL);
    }
    std::error_code ignored;
    // A test may have taken permissions away from this directory, and without them remove_all
    // could not empty it.
    fs::permissions(filesDir, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

// Replaces the command with a shell script that first records its process id in root/NAME.pid. A
// body that ends in exec keeps that id, so CommandPid names the process really at work and not a
// shell that has gone.
void TerminalProgramTest::WriteCommand(const std::string& name, const std::string& body) {
    const fs::path path = binDir / name;
    WriteFile(path, "#!/bin/sh\necho $$ > " + ShellQuote((root / (name + ".pid")).string()) + "\n" +
                        body + "\n");
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// Call it before launching, as the run script takes its copy of PATH then.
void TerminalProgramTest::RemoveCommand(const std::string& name) {
    fs::remove(binDir / name);
    // The system's directories leave the PATH too: a copy installed there is not missing.
    environment["PATH"] = binDir.string();
}

// Resets the pane's terminal through tmux and waits for it to go blank, so that text found
// afterwards was drawn anew and is not left over from before.
void TerminalProgramTest::ClearPane() {
    tmux().SendKeys({"-R"});
    qw::test::Eventually(
        [&] { return ScreenDump().find_first_not_of(" \n") == std::string::npos; });
}

void TerminalProgramTest::SetListing(const std::string& bytes) {
    WriteFile(root / "listing", bytes);
}

// The command prints what `first` says, then blocks opening the FIFO until ReleaseCommand opens
// the other end, and at last becomes the real fixture with its arguments. If NAME.go exists it
// skips the wait. mkfifo fails on an existing path, so hold each command once per test.
void TerminalProgramTest::HoldCommand(const std::string& name, const std::string& first) {
    const fs::path gate = root / (name + ".gate");
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0) << gate;
    const std::string fixture = (fs::path(QW_FIXTURE_DIR) / name).string();
    WriteCommand(name, first + "[ -e " + ShellQuote((root / (name + ".go")).string()) +
                           " ] || read go < " + ShellQuote(gate.string()) + "\nexec " +
                           ShellQuote(fixture) + " \"$@\"");
}

// Lets a held command go on, whether it is waiting already or has yet to start; without a gate it
// does nothing. The .go file serves commands that start from now on, the line in the FIFO one that
// has already passed the check for that file.
void TerminalProgramTest::ReleaseCommand(const std::string& name) {
    const fs::path gate = root / (name + ".gate");
    if (!fs::exists(gate)) return;
    WriteFile(root / (name + ".go"), "");
    // Read-write never waits for the other end; the line waits in the FIFO for its reader.
    const int fd = open(gate.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << gate;
    // Kept open until TearDown: if this were the last open end, closing it would discard the
    // unread line and leave the command waiting.
    gates_.push_back(fd);
    ASSERT_EQ(write(fd, "\n", 1), 1);
}

// Call before launching. With Held, FinishFrom can let the command complete; with Hangs there is
// no gate to open, and the command just sleeps until it is killed or 600 seconds pass.
void TerminalProgramTest::PrepareFor(Stage stage, CommandPace pace) {
    // The send command's output shows on the program's screen: it says it is at work.
    const auto hold = [&](const char* name, const std::string& first) {
        if (pace == CommandPace::Hangs)
            WriteCommand(name, first + "exec sleep 600");
        else
            HoldCommand(name, first);
    };
    switch (stage) {
        case Stage::EnvironmentNote:
            environment.erase("S_SERVER");
            break;
        case Stage::UserList:
            hold("userlist", "");
            break;
        case Stage::Sending:
            hold("SEND", "echo " + ShellQuote(StageMarker(Stage::Sending)) + "\n");
            break;
        case Stage::ErrorExit:
            SetListing("User Information for Server FS1\r\n");
            break;
        default:
            break;
    }
}

// The prefix and arguments are shell text and stay unquoted, so "> /dev/null" as arguments works
// as a redirection. The order of the lines matters: $? must be read right after the program, and
// after is written last so that its content means status is complete. The closing sleep keeps the
// pane alive for a look at the final screen.
void TerminalProgramTest::WriteRunScript(const std::string& prefix, const std::string& arguments) {
    std::string command = prefix + " env -i";
    for (const auto& [name, value] : environment) command += " " + ShellQuote(name + "=" + value);
    command += " " + wrapper_ + " " + ShellQuote(program) + " " + arguments;
    const auto file = [this](const char* name) { return ShellQuote((root / name).string()); };
    // The script outlives a Ctrl-C to the program, to record how it ended; a caught signal
    // is reset to its default in the program.
    WriteFile(root / "run.sh", "trap : INT\ncd " + ShellQuote((root / "work").string()) + "\n" +
                                   "stty -g > " + file("before") + "\n" + command + " 2> " +
                                   file("stderr") + "\n" + "echo $? > " + file("status") + "\n" +
                                   "stty -g > " + file("after") + "\n" + "exec sleep 600\n");
}

void TerminalProgramTest::Launch(const std::string& prefix, const std::string& arguments) {
    WriteRunScript(prefix, arguments);
    session_ = std::make_unique<TmuxSession>("sh " + ShellQuote((root / "run.sh").string()));
}

// An interactive bash has job control, which Ctrl-Z and fg need; a plain Launch has no such shell
// around the script. The options keep startup files from changing its behaviour.
void TerminalProgramTest::LaunchFromShell() {
    WriteRunScript("", "");
    session_ = std::make_unique<TmuxSession>("exec bash --norc --noprofile -i");
    tmux().SendLiteral("sh " + ShellQuote((root / "run.sh").string()));
    tmux().SendKeys({"Enter"});
}

bool TerminalProgramTest::WaitForText(const std::string& text, double seconds) {
    const bool shown =
        qw::test::Eventually([&] { return ScreenDump().find(text) != std::string::npos; }, seconds);
    if (!shown) ADD_FAILURE() << "\"" << text << "\" did not show; the screen:\n" << ScreenDump();
    return shown;
}

// Presses a key to cut a timed pause short. The pause may run out between two looks at the screen,
// so the wait also stops when the run has ended, and then no key is sent. Not seeing the text is
// no failure here.
void TerminalProgramTest::EndPauseOnceShown(const std::string& text) {
    bool shown = false;
    qw::test::Eventually([&] {
        shown = ScreenDump().find(text) != std::string::npos;
        return shown || !ReadFile(root / "after").empty();
    });
    if (shown) tmux().SendKeys({"Space"});
}

// Expects the selection on screen. Space marks the user and Escape closes the list; Escape alone
// would end with no users selected.
void TerminalProgramTest::SendToTheFirstUser() {
    tmux().SendKeys({"Space"});
    tmux().SendKeys({"Escape"});
    EndPauseOnceShown("Sending message");
}

// Tests for content, not existence: the shell creates after empty before stty writes to it.
bool TerminalProgramTest::WaitForEnd(double seconds) {
    const bool ended =
        qw::test::Eventually([&] { return !ReadFile(root / "after").empty(); }, seconds);
    if (!ended) {
        const int pid = ProgramPid();
        ADD_FAILURE() << "the program did not end"
                      << (pid != 0 ? " (" + DescribeProcess(pid) + ")" : std::string())
                      << "; the screen:\n"
                      << ScreenDump();
    }
    return ended;
}

// The newline after each row keeps a search from matching text that runs from one row into the
// next.
std::string TerminalProgramTest::ScreenDump() {
    const qw::test::ShownScreen screen = tmux().Capture();
    std::string text;
    for (int row = 1; row <= static_cast<int>(screen.rows.size()); ++row) {
        text += screen.Text(row) + "\n";
    }
    return text;
}

// Starts from a fresh launch and waits for each screen before typing at it, since keys sent early
// could go to the wrong one. False means a screen did not come or a command did not start.
bool TerminalProgramTest::Reach(Stage stage) {
    // This note comes before the server form, so it has to be handled ahead of the wait for that
    // form.
    if (stage == Stage::EnvironmentNote) return WaitForText(StageMarker(stage));
    if (!WaitForText(StageMarker(Stage::ServerForm))) return false;
    switch (stage) {
        case Stage::ServerForm:
            return true;
        case Stage::Help:
            tmux().SendKeys({"F1"});
            return WaitForText(StageMarker(stage));
        case Stage::Calculator:
            tmux().SendKeys({"F3"});
            return WaitForText(StageMarker(stage));
        case Stage::Calendar:
            tmux().SendKeys({"F5"});
            return WaitForText(StageMarker(stage));
        default:
            break;
    }
    tmux().SendKeys({"Enter"});
    if (!WaitForText("(A)ccept")) return false;
    tmux().SendKeys({"A"});
    if (!WaitForText(StageMarker(Stage::MessageForm))) return false;
    if (stage == Stage::MessageForm) return true;
    tmux().SendLiteral("hi there");
    tmux().SendKeys({"Enter"});
    if (!WaitForText("(S)end")) return false;
    tmux().SendKeys({"S"});
    switch (stage) {
        case Stage::UserList:
            // The marker alone does not show that the script has written its process id, which
            // tests read as soon as this returns.
            return WaitForText(StageMarker(stage)) &&
                   qw::test::Eventually([&] { return CommandPid("userlist") != 0; });
        case Stage::ErrorExit:
            return WaitForText(StageMarker(stage));
        default:
            break;
    }
    if (!WaitForText(StageMarker(Stage::Selection))) return false;
    if (stage == Stage::Selection) return true;
    tmux().SendKeys({"Space"});
    tmux().SendKeys({"Escape"});
    if (!WaitForText("Sending message")) return false;
    EndPauseOnceShown("Sending message");
    return WaitForText(StageMarker(stage)) &&
           qw::test::Eventually([&] { return CommandPid("SEND") != 0; });
}

// Expects the program to be in the stage given, as Reach leaves it. Both commands are released
// whatever the stage, because a held one would block the way to the end.
bool TerminalProgramTest::FinishFrom(Stage stage) {
    for (const char* command : {"userlist", "SEND"}) ReleaseCommand(command);
    switch (stage) {
        case Stage::EnvironmentNote:
            tmux().SendKeys({"Enter"});
            if (!WaitForText(StageMarker(Stage::ServerForm))) return false;
            tmux().SendKeys({"F10"});
            EndPauseOnceShown(kReturning);
            break;
        case Stage::Help:
        case Stage::Calculator:
        case Stage::Calendar:
            tmux().SendKeys({"Escape"});
            // The box must be gone before F10 is sent, so that the key goes to the server form
            // beneath.
            if (!qw::test::Eventually(
                    [&] { return ScreenDump().find(StageMarker(stage)) == std::string::npos; })) {
                ADD_FAILURE() << StageName(stage) << " did not close:\n" << ScreenDump();
                return false;
            }
            tmux().SendKeys({"F10"});
            EndPauseOnceShown(kReturning);
            break;
        case Stage::ServerForm:
        case Stage::MessageForm:
            tmux().SendKeys({"F10"});
            EndPauseOnceShown(kReturning);
            break;
        case Stage::UserList:
            if (!WaitForText(StageMarker(Stage::Selection))) return false;
            tmux().SendKeys({"Escape"});
            EndPauseOnceShown(kNoneSelected);
            break;
        case Stage::Selection:
            tmux().SendKeys({"Escape"});
            EndPauseOnceShown(kNoneSelected);
            break;
        case Stage::Sending:
            EndPauseOnceShown(kSent);  // it ends once the message is sent
            break;
        case Stage::ErrorExit:
            tmux().SendKeys({"Enter"});
            break;
    }
    return WaitForEnd();
}

// Gives -1 while no status is recorded. The shell reports death by a signal as 128 plus its
// number, so SIGTERM (15) reads as 143, the same as an exit with that code.
int TerminalProgramTest::ExitStatus() {
    const std::string status = ReadFile(root / "status");
    return status.empty() ? -1 : std::atoi(status.c_str());
}

std::string TerminalProgramTest::Stderr() {
    return ReadFile(root / "stderr");
}

// Compares the terminal modes as stty -g printed them before and after the run, so wait for the
// end first. The empty check keeps two missing files from counting as equal.
bool TerminalProgramTest::TerminalRestored() {
    const std::string before = ReadFile(root / "before");
    return !before.empty() && before == ReadFile(root / "after");
}

// The program among the pane's processes, however many shells stand between: the one
// that runs it (itself, or the wrapper it runs under), once env has handed over.
int TerminalProgramTest::ProgramPid() {
    // Until env executes the program, its own command line already contains the program's path,
    // hence the test on the name.
    return FindDescendant(tmux().PanePid(), [this](int pid) {
        return ProcessHasArgument(pid, program) && ProcessName(pid) != "env";
    });
}

// 0 until the command has started. The file outlives the process, so another value does not mean
// that it still runs.
int TerminalProgramTest::CommandPid(const std::string& name) {
    return std::atoi(ReadFile(root / (name + ".pid")).c_str());
}

bool TerminalProgramTest::ProcessGone(int pid, double seconds) {
    return qw::test::Eventually([pid] { return !ProcessRunning(pid); }, seconds);
}

// Tries a real mount in a namespace of its own. The mount vanishes with that namespace, leaving an
// empty directory to remove.
bool TerminalProgramTest::PrivateMountsWork() {
    std::string probe = (fs::temp_directory_path() / "qw-mount-probe-XXXXXX").string();
    if (mkdtemp(probe.data()) == nullptr) return false;
    const auto result = qw::test::RunCommand(
        {"unshare", "-m", "--propagation", "private", "mount", "-t", "tmpfs", "tmpfs", probe});
    fs::remove(probe);
    return result.status == 0;
}

// Builds a prefix for Launch. After sh -c the directory becomes $0, which setup can use, and the
// env command that follows becomes "$@". If setup fails, the program is not run.
std::string TerminalProgramTest::InPrivateMounts(const fs::path& directory,
                                                 const std::string& setup) {
    return "unshare -m --propagation private sh -c " + ShellQuote(setup + " && exec \"$@\"") + " " +
           ShellQuote(directory.string());
}

// Call before launching and pass the result as the prefix. mkdtemp makes root private to its
// owner, so the directories are opened to mode 0755, and the program is copied into binDir where
// the other user can reach it. Updating program keeps ProgramPid looking for the right path.
std::string TerminalProgramTest::RunAsUser(int uid) {
    const auto reachable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path& dir : {root, root / "work", binDir}) fs::permissions(dir, reachable);
    const fs::path copy = binDir / fs::path(program).filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, reachable);
    program = copy.string();
    const std::string id = std::to_string(uid);
    return "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups";
}

// Lists whatever is in filesDir without looking at names; SetUp leaves it empty.
std::vector<std::string> TerminalProgramTest::TemporaryFiles() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(filesDir)) {
        found.push_back(entry.path().filename().string());
    }
    return found;
}

}  // namespace qw::test
