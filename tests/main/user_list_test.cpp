// Getting the user list: where the temporary file goes, how its name is found, and what a
// bad listing or a bad directory ends in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pc/machine/keys.hpp"
#include "tests/support/headless_program.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;
namespace keys = pc::keys;

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool CanCreateIn(const std::string& directory) {
    std::string probe = directory + "qw-probe";
    int fd = open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

class UserListTest : public ProgramTest {
  protected:
    // From start to the pick list, then Esc there and the end.
    void RunToTheList() {
        ReachSelection();
        host->Key(keys::Esc);
        EXPECT_EQ(Run(), 0);
    }
    // From start to the error report, then a key.
    Screen RunToTheReport() {
        Screen report;
        ReachSelection();
        Snap(report);
        host->Then([&](pc::Machine&) { fileAtTheReport = fs::exists(filesDir / "usertemp.1"); });
        host->Key(keys::Space);
        EXPECT_EQ(Run(), 1);  // an error was reported
        return report;
    }
    bool fileAtTheReport = true;
    fs::path ListingOutput() {
        auto calls = ListingCalls();
        return calls.size() == 1 ? calls[0].output : fs::path{};
    }
};

TEST_F(UserListTest, TakenNamesAreSkippedAndLeftAlone) {
    std::ofstream(filesDir / "usertemp.1") << "one";
    std::ofstream(filesDir / "usertemp.2") << "two";
    Start();
    RunToTheList();
    EXPECT_EQ(ListingOutput(), filesDir / "usertemp.3");
    EXPECT_EQ(ListingCalls().at(0).mode, 0600);
    EXPECT_FALSE(fs::exists(filesDir / "usertemp.3"));
    EXPECT_EQ(Contents(filesDir / "usertemp.1"), "one");
    EXPECT_EQ(Contents(filesDir / "usertemp.2"), "two");
}

// A planted link must neither be written through nor make a file where it points.
TEST_F(UserListTest, LinksPlantedAtTheNextNamesAreNeverFollowed) {
    std::ofstream(root / "victim") << "precious";
    fs::create_symlink(root / "victim", filesDir / "usertemp.1");
    fs::create_symlink(root / "ghost", filesDir / "usertemp.2");  // points at nothing
    Start();
    RunToTheList();
    EXPECT_EQ(ListingOutput(), filesDir / "usertemp.3");
    EXPECT_EQ(Contents(root / "victim"), "precious");
    EXPECT_FALSE(fs::exists(root / "ghost"));
    EXPECT_TRUE(fs::is_symlink(filesDir / "usertemp.1"));
    EXPECT_TRUE(fs::is_symlink(filesDir / "usertemp.2"));
}

struct DirectoryCase {
    std::string name;
    std::string setting;   // S_FILEDIR, relative to the scratch directory's parts
    std::string expected;  // where the file was made, relative to the scratch directory
};

// Shown in the test list instead of the bytes of the case.
void PrintTo(const DirectoryCase& c, std::ostream* os) {
    *os << c.name;
}

class FileDirectory : public UserListTest, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(FileDirectory, TakesTheFileAndComesBack) {
    const DirectoryCase& c = GetParam();
    fs::create_directory(workDir / "sub");
    std::string setting = c.setting;
    if (setting.starts_with("@")) setting = (root / setting.substr(1)).string();
    if (c.setting.empty())
        Unset("S_FILEDIR");
    else
        options.environment["S_FILEDIR"] = setting;
    Start();
    fs::path cwdDuringList;
    if (c.setting.empty()) host->Key(keys::Space);  // the note
    ReachSelection();
    host->Then([&](pc::Machine&) { cwdDuringList = fs::current_path(); });
    host->Key(keys::Esc);
    EXPECT_EQ(Run(), 0);

    auto calls = ListingCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].output, root / c.expected);
    EXPECT_EQ(calls[0].directory, (root / c.expected).parent_path());
    EXPECT_FALSE(fs::exists(root / c.expected));
    EXPECT_EQ(cwdDuringList, workDir);
    EXPECT_FALSE(fs::exists(root / "filesusertemp.1"));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FileDirectory,
    ::testing::Values(DirectoryCase{"TrailingSlash", "@files/", "files/usertemp.1"},
                      DirectoryCase{"NoTrailingSlash", "@files", "files/usertemp.1"},
                      DirectoryCase{"Relative", "sub", "work/sub/usertemp.1"},
                      DirectoryCase{"Missing", "", "work/usertemp.1"}),
    CaseName{});

struct ReportCase {
    std::string name;
    std::string listing;
    std::string message;
    int beeps;
    std::string status = "0";  // the list command's exit status
};

// Shown in the test list instead of the bytes of the case.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class ListingReports : public UserListTest, public ::testing::WithParamInterface<ReportCase> {};

// The temporary file is gone by the time the report shows: nothing relies on it after an
// error.
TEST_P(ListingReports, EndInTheirReportWithTheFileRemoved) {
    const ReportCase& c = GetParam();
    SetListing(c.listing);
    options.environment["QW_TEST_USERLIST_STATUS"] = c.status;
    Start();
    Screen report = RunToTheReport();
    EXPECT_TRUE(TextAt(report, 12, 5, c.message));
    EXPECT_TRUE(TextAt(report, 15, 5, "Hit any key to exit"));
    EXPECT_EQ(host->Beeps(), c.beeps);
    EXPECT_TRUE(SendCalls().empty());
    EXPECT_FALSE(fileAtTheReport);
    EXPECT_FALSE(fs::exists(filesDir / "usertemp.1"));
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ListingReports,
    ::testing::Values(
        ReportCase{"Empty", "", "DOS reports 'input past end of file'", 0},
        ReportCase{"FourLines", Listing({}), "DOS reports 'input past end of file'", 0},
        // A cut name may be another user's: none is offered.
        ReportCase{"LastLineNotEnded",
                   Listing({"ROOT", "RT3ABCDEF"}).substr(0, Listing({"ROOT"}).size() + 16),
                   "DOS reports 'input past end of file'", 0},
        ReportCase{"WholeListButTheCommandFailed", Listing({"ROOT", "RT3ABCDEF"}),
                   "DOS reports 'Device I/O error'", 0, "1"},
        ReportCase{"ShortListAndTheCommandFailed", "", "DOS reports 'input past end of file'", 0,
                   "2"}),
    CaseName{});

TEST_F(UserListTest, TenThousandUsersFit) {
    SetListing(Listing(NumberedUsers(10000)));
    Start();
    RunToTheList();
    EXPECT_EQ(host->Text(20, 5, 31), " No users selected ... exiting ");
}

TEST_F(UserListTest, AMissingListCommandShowsBadCommandThenTheEndOfFileReport) {
    RemoveCommand("userlist");
    Start();
    Screen report = RunToTheReport();
    EXPECT_TRUE(TextAt(report, 2, 5, "Getting user list ... please wait"));
    EXPECT_TRUE(TextAt(report, 3, 1, "Bad command or file name"));
    EXPECT_TRUE(TextAt(report, 12, 5, "DOS reports 'input past end of file'"));
}

// The list command runs during the wait's second, but what comes of it shows only once the
// second is over; a key ends the second early, and is used up by it.
TEST_F(UserListTest, NothingOfTheListCommandShowsBeforeTheWaitIsOver) {
    RemoveCommand("userlist");
    Start();
    Screen during;
    Screen report;
    PassStartUp();
    AcceptServer();
    SendText("Hello world");
    host->Idle(0.6);
    Snap(during);
    host->Key(keys::Space);  // ends the wait
    host->Idle(0.1);
    Snap(report);
    host->Key(keys::Space);  // leaves the report
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(TextAt(during, 2, 5, "Getting user list ... please wait"));
    EXPECT_TRUE(TextAt(during, 3, 1, std::string(80, ' ')));
    EXPECT_FALSE(during.Shows("DOS reports"));
    EXPECT_TRUE(TextAt(report, 3, 1, "Bad command or file name"));
    EXPECT_TRUE(TextAt(report, 12, 5, "DOS reports 'input past end of file'"));
}

// What the list command says is its reason for the failure: kept for after the end, beside
// the error, and never painted over the screen.
TEST_F(UserListTest, WhatTheListCommandSaysFollowsTheErrorAfterTheEnd) {
    options.environment["QW_TEST_USERLIST_NOTE"] = "Listing users\non FS1";
    SetListing("");
    Start();
    Screen shown = RunToTheReport();
    EXPECT_TRUE(TextAt(shown, 3, 1, std::string(80, ' ')));
    EXPECT_TRUE(TextAt(shown, 4, 1, std::string(80, ' ')));
    EXPECT_EQ(exitReport.ForTerminal(true),
              "quillwire: DOS reports 'input past end of file'\nListing users\non FS1\n");
}

TEST_F(UserListTest, ADirectoryThatDoesNotExistIsABadPath) {
    options.environment["S_FILEDIR"] = (root / "nowhere").string() + "/";
    Start();
    Screen report = RunToTheReport();
    EXPECT_TRUE(TextAt(report, 12, 5, "Bad path"));
    EXPECT_TRUE(ListingCalls().empty());
}

TEST_F(UserListTest, ADirectoryWithoutWritePermissionGetsTheGeneralReport) {
    fs::path locked = root / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Root creates files whatever a mode says: then a directory the kernel refuses to all.
    std::string setting = locked.string() + "/";
    if (CanCreateIn(setting)) setting = "/sys/";
    if (CanCreateIn(setting)) GTEST_SKIP() << "no directory here refuses a new file";
    options.environment["S_FILEDIR"] = setting;
    Start();
    Screen report;
    ReachSelection();
    Snap(report);
    host->Key(keys::Space);
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(TextAt(report, 14, 5, "The error code is 70 "));
    EXPECT_TRUE(ListingCalls().empty());
}

}  // namespace
}  // namespace qw::test
