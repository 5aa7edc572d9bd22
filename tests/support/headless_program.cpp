/*
 * Runs the whole program inside the test process, on a headless machine that plays a script of
 * keys and pauses. SetUp builds the scratch tree and the options, which a test may still change
 * until Start installs the machine. The key helpers and Snap queue steps on that host, so they
 * come after Start and before Run, which plays them. SendCalls and ListingCalls then read the logs
 * left in the scratch directory.
 */
#include "tests/support/headless_program.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "main/quillwire.hpp"
#include "pc/machine/keys.hpp"

namespace qw::test {

namespace fs = std::filesystem;
namespace keys = pc::keys;

namespace {

// A file that cannot be opened reads as empty, so a log that was never written yields no calls.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path MakeScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "qw-main-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory");
    // Resolves symbolic links in the temporary path, so that root matches the path a process
    // reports as its current directory.
    return fs::canonical(pattern);
}

// One recorded call: "<length>:<bytes>" per argument.
std::vector<std::string> ParseArguments(const std::string& record) {
    std::vector<std::string> arguments;
    std::size_t at = 0;
    // "5:Hello2:ab" gives "Hello" and "ab": the first length leads from offset 2 to 7, where the
    // next one starts. Counting lets an argument be empty or hold a colon.
    while (at < record.size()) {
        std::size_t colon = record.find(':', at);
        std::size_t length = std::stoul(record.substr(at, colon - at));
        arguments.push_back(record.substr(colon + 1, length));
        at = colon + 1 + length;
    }
    return arguments;
}

}  // namespace

std::string Screen::Text(int row, int column, int length) const {
    // Rows are indexed from 1 but their characters from 0, hence the subtraction. A length running
    // past the end of the row gives a shorter string.
    return rows[row].substr(column - 1, length);
}

// Looks at one row at a time, so text that wraps onto the next row is not found.
bool Screen::Shows(const std::string& text) const {
    for (const std::string& row : rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

::testing::AssertionResult TextAt(const Screen& screen, int row, int column,
                                  const std::string& text) {
    std::string there = screen.Text(row, column, static_cast<int>(text.size()));
    if (there == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << row << ", " << column << ") stands \""
                                         << there << "\", not \"" << text << "\"";
}

Screen Capture(const pc::HeadlessHost& host) {
    Screen screen;
    // One extra row and column leave index 0 unused, so the screen's 1-based coordinates serve as
    // indices.
    screen.rows.resize(26);
    screen.attributes.assign(26, std::vector<int>(81, 0));
    for (int row = 1; row <= 25; ++row) {
        screen.rows[row] = host.Row(row);
        for (int column = 1; column <= 80; ++column)
            screen.attributes[row][column] = host.Attr(row, column);
    }
    screen.cursorRow = host.CursorRow();
    screen.cursorColumn = host.CursorColumn();
    return screen;
}

void ProgramTest::SetUp() {
    savedCwd_ = fs::current_path();
    root = MakeScratchDirectory();
    workDir = root / "work";
    filesDir = root / "files";
    binDir = root / "bin";
    for (const fs::path& dir : {workDir, filesDir, binDir}) fs::create_directory(dir);
    for (const char* command : {"userlist", "SEND"})
        fs::copy_file(fs::path(QW_FIXTURE_DIR) / command, binDir / command);
    // The current directory belongs to the whole process, so TearDown has to put the saved one
    // back.
    fs::current_path(workDir);
    SetListing(Listing({"ALICE", "BOB", "CAROL"}));
    // PATH names the scratch bin alone, so a command installed on the machine cannot take the
    // place of one that RemoveCommand deletes. The listing and the logs lie in root, which leaves
    // the working and file directories empty at the start.
    options.environment = {
        {"PATH", binDir.string()},
        {"S_SERVER", "FS1"},
        {"S_USER", "JOE"},
        {"S_FILEDIR", filesDir.string() + "/"},
        {"QW_TEST_USERLIST", (root / "listing").string()},
        {"QW_TEST_USERLIST_LOG", (root / "userlist.log").string()},
        {"QW_TEST_SEND_LOG", (root / "send.log").string()},
    };
}

void ProgramTest::TearDown() {
    // Leaves the scratch tree before deleting it; otherwise the process would stand in a directory
    // that no longer exists.
    fs::current_path(savedCwd_);
    std::error_code ignored;
    // A test may have taken permissions away from root, and without them its entries could not be
    // removed. Errors are dropped so that cleaning up does not fail a test.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

pc::HeadlessHost& ProgramTest::Start() {
    host = &pc::InstallHeadless(options);
    return *host;
}

int ProgramTest::Run() {
    int status = QuillwireMain(exitReport);
    // Steps left over mean the program ended sooner than the test supposed. The check does not
    // stop the test, so the status is still returned.
    EXPECT_TRUE(host->ScriptDone()) << host->StepsLeft() << " script steps were not used";
    return status;
}

void ProgramTest::Snap(Screen& into) {
    // This only queues the step; the picture is taken when the script gets there during Run. The
    // screen is captured by reference and must live until then.
    host->Then([this, &into](pc::Machine&) { into = Capture(*host); });
}

void ProgramTest::SetListing(const std::string& bytes) {
    std::ofstream(root / "listing", std::ios::binary) << bytes;
}

void ProgramTest::RemoveCommand(const std::string& name) {
    fs::remove(binDir / name);
}

void ProgramTest::PassStartUp() {
    // Idles a little longer than the one-second pause, so that the pause has surely run out.
    host->Idle(1.2);
}

void ProgramTest::AcceptServer() {
    host->Key(keys::Enter).Keys("A");
}

void ProgramTest::SendText(const std::string& message) {
    host->Keys(message).Key(keys::Enter).Keys("S");
}

void ProgramTest::PassListWait() {
    host->Idle(1.2);
}

void ProgramTest::ReachSelection(const std::string& message) {
    PassStartUp();
    AcceptServer();
    SendText(message);
    PassListWait();
}

std::vector<std::vector<std::string>> ProgramTest::SendCalls() const {
    std::vector<std::vector<std::string>> calls;
    std::string log = ReadFile(root / "send.log");
    std::size_t at = 0;
    while (at < log.size()) {
        // Records end in a newline, which a recorded argument may hold too: walk the lengths.
        std::size_t end = at;
        // For "5:ALICE2:Hi" and a newline, end moves from 0 to 7 to 11, where the newline closes
        // the record. A lone newline is a call without arguments.
        while (log[end] != '\n') {
            std::size_t colon = log.find(':', end);
            end = colon + 1 + std::stoul(log.substr(end, colon - end));
        }
        calls.push_back(ParseArguments(log.substr(at, end - at)));
        at = end + 1;
    }
    return calls;
}

std::vector<ListingCall> ProgramTest::ListingCalls() const {
    std::vector<ListingCall> calls;
    std::istringstream log(ReadFile(root / "userlist.log"));
    std::string count, directory, output, mode;
    // Each call takes four lines, and a record cut short is dropped. The mode is read as octal, so
    // "600" becomes 0600.
    while (std::getline(log, count) && std::getline(log, directory) && std::getline(log, output) &&
           std::getline(log, mode))
        calls.push_back({std::stoi(count), directory, output, std::stoi(mode, nullptr, 8)});
    return calls;
}

}  // namespace qw::test
