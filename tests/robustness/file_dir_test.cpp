// The temporary file's directory on a read-only or full file system, or without the right
// to write: the program reports the failure in its own words and ends with status 1.
// A read-only or full file system is made in a private mount namespace of the program (a
// read-only bind mount, a small tmpfs filled up), where this machine allows one; without
// write permission, as root (whom permissions do not stop), the program runs as nobody.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/robustness/terminal_program.hpp"
#include "tests/support/user_listing.hpp"

namespace qw::test {

namespace {

namespace fs = std::filesystem;

constexpr int kNobody = 65534;

const std::string kReadOnly = "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\"";
// A 64 KiB disk with `filler` bytes on it already.
std::string SmallDiskWith(const std::string& filler) {
    return "mount -t tmpfs -o size=64k,nr_inodes=64 tmpfs \"$0\" && "
           "{ head -c " +
           filler + " /dev/zero > \"$0/filler\" 2>/dev/null; true; }";
}

class FileDirectory : public TerminalProgramTest {
  protected:
    // Types a message and sends it, up to what the list stage then shows.
    void SendUpToTheList() {
        ASSERT_TRUE(Reach(Stage::MessageForm));
        tmux().SendLiteral("hi");
        tmux().SendKeys({"Enter"});
        ASSERT_TRUE(WaitForText("(S)end"));
        tmux().SendKeys({"S"});
    }
    void EndAfterTheReport() {
        tmux().SendKeys({"Enter"});
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(ExitStatus(), 1);  // an error was reported
        EXPECT_TRUE(TerminalRestored());
    }
};

TEST_F(FileDirectory, ReadOnlyFileSystemIsABadPath) {
    if (!PrivateMountsWork()) GTEST_SKIP() << "no private mount namespace on this machine";
    Launch(InPrivateMounts(filesDir, kReadOnly));
    SendUpToTheList();
    EXPECT_TRUE(WaitForText("Bad path"));
    EXPECT_TRUE(WaitForText("Hit any key to exit"));
    EndAfterTheReport();
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

struct FullDiskCase {
    std::string name;
    std::string filler;  // bytes written on the 64 KiB disk before the program starts
    int users;           // in the list the command writes
};

void PrintTo(const FullDiskCase& c, std::ostream* os) {
    PrintCase(c, os);
}

class FullDisk : public FileDirectory, public ::testing::WithParamInterface<FullDiskCase> {};

// The list command cannot write its list whole: the program reports the full disk, with the
// command's reason after the end, and offers none of the names it did write (the last may
// be cut to another user's).
TEST_P(FullDisk, IsReportedWithTheCommandsReason) {
    const FullDiskCase& c = GetParam();
    if (!PrivateMountsWork()) GTEST_SKIP() << "no private mount namespace on this machine";
    SetListing(test::Listing(test::NumberedUsers(c.users)));
    Launch(InPrivateMounts(filesDir, SmallDiskWith(c.filler)));
    SendUpToTheList();
    EXPECT_TRUE(WaitForText("DOS reports 'disk full'"));
    EXPECT_EQ(ScreenDump().find("Select users"), std::string::npos) << ScreenDump();
    EndAfterTheReport();
    // After the end, on standard error.
    const std::string said = Stderr();
    EXPECT_NE(said.find("quillwire: DOS reports 'disk full'\n"), std::string::npos) << said;
    EXPECT_NE(said.find("userlist: write error: No space left on device\n"), std::string::npos)
        << said;
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDisk,
                         ::testing::Values(FullDiskCase{"NoRoomAtAll", "1048576", 3},
                                           FullDiskCase{"RoomForPartOfTheList", "49152", 1130}),
                         CaseName{});

// Permission denied has no message of its own: the general report gives its number.
TEST_F(FileDirectory, NoWritePermissionGetsTheGeneralReport) {
    const std::string prefix = geteuid() == 0 ? RunAsUser(kNobody) : "";
    fs::permissions(filesDir, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    Launch(prefix);
    SendUpToTheList();
    EXPECT_TRUE(WaitForText("An untrapped error has occured"));
    EXPECT_TRUE(WaitForText("The error code is 70"));
    tmux().SendKeys({"Enter"});
    EXPECT_TRUE(WaitForText("Returning to system"));
    EndPauseOnceShown("Returning to system");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 1);  // an error was reported
    EXPECT_TRUE(TerminalRestored());
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

}  // namespace

}  // namespace qw::test
