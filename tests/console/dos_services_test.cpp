/*
 * Checks the DOS-style services against the real file system and against a machine whose clock,
 * environment and keys the tests set. The file tests work on real files in a scratch directory of
 * their own. The other fixture's tests call Reinstall to start from a chosen time, date or
 * environment, script input through host() and then measure how far the virtual clock moved. The
 * last test brings its own host instead, because it checks the waits a pause asks for and not just
 * the time it takes.
 */
#include "console/dos_services.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "console/errors.hpp"
#include "pc/machine/keys.hpp"
#include "tests/support/headless_fixture.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

// A scratch directory of files for the file routines.
class FileRoutinesTest : public test::HeadlessTest {
  protected:
    // The process id and the test's name together keep tests that run side by side out of each
    // other's files. The working directory is noted before a test can change it, since TearDown
    // has to return there.
    void SetUp() override {
        HeadlessTest::SetUp();
        dir_ = fs::temp_directory_path() /
               ("qw_dos_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        startDir_ = fs::current_path();
    }
    // The order matters: the process leaves the scratch directory before it is removed, and the
    // owner's permissions come back first so that the removal can enter it. The error_code
    // overloads keep a failed cleanup from throwing out of the test.
    void TearDown() override {
        fs::current_path(startDir_);
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }
    // The stream is a temporary, so it is flushed and closed at the end of its statement and the
    // one-byte file is complete when the path is returned.
    std::string Make(const std::string& name) {
        std::string path = (dir_ / name).string();
        std::ofstream(path) << "x";
        return path;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
    fs::path startDir_;
};

TEST_F(FileRoutinesTest, FileExistsCountsFilesButNotDirectories) {
    // Pads the name by 61 to 70 characters so that the whole path passes 70 whatever the
    // directory's length. A directory path of 43 characters gets 67 more after the slash, 111 in
    // all.
    const std::string longName =
        dir_.string() + "/" + std::string(70 - dir_.string().size() % 10, 'n');
    std::ofstream(longName) << "x";
    struct Case {
        std::string name;
        int expected;
    };
    // Make runs while the list is built, so plain.txt exists before the first check. The last case
    // needs that: cut at its NUL, the name would be that of plain.txt and count as found, so 0
    // shows that the whole string is judged.
    for (const Case& c :
         {Case{Make("plain.txt"), -1}, Case{Make(".hidden"), -1}, Case{Path("missing"), 0},
          Case{Path("nodir/plain.txt"), 0}, Case{dir_.string(), 0}, Case{"", 0}, Case{longName, -1},
          Case{std::string(PATH_MAX + 1, 'a'), 0},
          Case{Path("plain.txt") + std::string(1, '\0') + "x", 0}}) {
        EXPECT_EQ(FileExists(c.name), c.expected) << c.name;
    }
}

TEST_F(FileRoutinesTest, DeleteFileRemovesAFileAndNothingElse) {
    const std::string file = Make("doomed");
    DeleteFile(file);
    EXPECT_FALSE(fs::exists(file));
    DeleteFile(Path("never-there"));  // nothing to report

    // Unlinking needs write permission on the directory, not on the file, so a bare unlink would
    // remove this one. DeleteFile has to respect the file's own read-only mode.
    const std::string kept = Make("readonly");
    fs::permissions(kept, fs::perms::owner_read);
    DeleteFile(kept);
    EXPECT_TRUE(fs::exists(kept));

    fs::create_directory(Path("subdir"));
    DeleteFile(Path("subdir"));
    EXPECT_TRUE(fs::is_directory(Path("subdir")));
}

TEST_F(FileRoutinesTest, CreateNewFileMakesAPrivateFileWhereNothingHasTheName) {
    const std::string name = Path("fresh");
    std::optional<UniqueFd> file = CreateNewFile(name);
    ASSERT_TRUE(file && file->Valid());
    struct stat info {};
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A name already taken, by a file or by a link (dangling or not), is left as it is.
    fs::create_symlink(Path("nowhere"), Path("dangling"));
    fs::create_symlink(Make("target"), Path("link"));
    for (const std::string& taken : {name, Path("dangling"), Path("link")}) {
        EXPECT_FALSE(CreateNewFile(taken).has_value()) << taken;
    }
    // Creating through the dangling link would have made its target, so the target's absence shows
    // that the link was not followed.
    EXPECT_FALSE(fs::exists(Path("nowhere")));
}

TEST_F(FileRoutinesTest, CreateNewFileRaisesWhatAFailureStandsFor) {
    struct Case {
        std::string name;
        int error;
    };
    const std::string file = Make("plain");
    // A missing directory and a plain file used as a directory are different errors to the system,
    // but both must surface as the same runtime error.
    for (const Case& c :
         {Case{Path("nodir/x"), err::PathNotFound}, Case{file + "/x", err::PathNotFound}}) {
        try {
            CreateNewFile(c.name);
            ADD_FAILURE() << c.name << " was created";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number, c.error) << c.name;
        }
    }
}

TEST_F(FileRoutinesTest, ReadFromStartReadsAllFromTheStartUntilTheConsumerStops) {
    std::optional<UniqueFd> file = CreateNewFile(Path("read"));
    ASSERT_TRUE(file);
    // The write leaves the descriptor's offset behind the last of the 20003 bytes, so a read that
    // merely carried on from there would deliver nothing.
    const std::string content = std::string(20000, 'a') + "end";
    ASSERT_EQ(write(file->Get(), content.data(), content.size()),
              static_cast<ssize_t>(content.size()));
    EXPECT_EQ(FileSize(*file), static_cast<std::int64_t>(content.size()));

    std::string read;
    ReadFromStart(*file, [&read](std::string_view bytes) {
        read += bytes;
        return true;
    });
    EXPECT_EQ(read, content) << "from the start, though the offset was at the end";

    // The count becomes 1 in the first call and 1 < 1 is false, so the consumer declines at once.
    int pieces = 0;
    ReadFromStart(*file, [&pieces](std::string_view) { return ++pieces < 1; });
    EXPECT_EQ(pieces, 1) << "a consumer that has had enough is asked no more";
    EXPECT_EQ(FileSize(UniqueFd()), -1);
}

// The system reports the working directory with links resolved, and the temporary directory may be
// reached through one, hence the comparison with the canonical path.
TEST_F(FileRoutinesTest, ChangeDirectoryMovesOrStaysWithoutComplaint) {
    ChangeDirectory(Path("missing"));
    EXPECT_EQ(fs::current_path(), startDir_);
    ChangeDirectory("");
    EXPECT_EQ(fs::current_path(), startDir_);
    ChangeDirectory(dir_.string());
    EXPECT_EQ(fs::current_path(), fs::canonical(dir_));
    EXPECT_EQ(CurrentDirectory(), fs::canonical(dir_).string());
}

class DosServicesTest : public test::HeadlessTest {};

TEST_F(DosServicesTest, TimeStringWritesTheFirstElevenCharacters) {
    Reinstall({.startSeconds = 9 * 3600 + 5 * 60 + 3.07});
    std::string buffer(11, ' ');
    TimeString(buffer);
    EXPECT_EQ(buffer, "09:05:03:07");
    std::string longer = "...........tail";
    TimeString(longer);
    EXPECT_EQ(longer, "09:05:03:07tail");
    // With room for only ten characters nothing is written at all, not a time cut short.
    std::string shorter(10, ' ');
    TimeString(shorter);
    EXPECT_EQ(shorter, std::string(10, ' '));
}

TEST_F(DosServicesTest, ReplaceCharTakesLettersOfEitherCase) {
    struct Case {
        std::string text, find, with, expected;
    };
    // '[' and '{' differ only in bit 0x20, just as 'X' and 'x' do. Folding case by that bit alone
    // would turn both into '!', so the fold must be limited to letters. An empty find or
    // replacement leaves the text alone.
    for (const Case& c :
         {Case{"aXbx", "x", "-", "a-b-"}, Case{"aXbx", "", "-", "aXbx"},
          Case{"aXbx", "x", "", "aXbx"}, Case{"my message", " ", "\xFF", "my\xFFmessage"},
          Case{"[{", "{", "!", "[!"}, Case{"", "x", "y", ""}}) {
        std::string text = c.text;
        ReplaceChar(text, c.find, c.with);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.find;
    }
}

TEST_F(DosServicesTest, LastNonEmptyAndMinInt) {
    const std::vector<std::string> elements = {"", "first", "", "third", "", ""};
    // The second argument is the last index looked at, itself included. The result 0 is ambiguous:
    // it stands for element 0 and also for finding nothing.
    EXPECT_EQ(LastNonEmpty(elements, 5), 3);
    EXPECT_EQ(LastNonEmpty(elements, 2), 1);
    EXPECT_EQ(LastNonEmpty(elements, 0), 0);
    EXPECT_EQ(LastNonEmpty(elements, 99), 3) << "never past the array";
    EXPECT_EQ(LastNonEmpty({"", "", ""}, 2), 0);
    EXPECT_EQ(MinInt(-3, 2), -3);
    EXPECT_EQ(MinInt(20, 7), 7);
    EXPECT_EQ(MinInt(4, 4), 4);
}

TEST_F(DosServicesTest, TheMachinesDosAnswers) {
    Reinstall({.date = {1994, 7, 4}, .environment = {{"S_USER", "FRED"}}, .commandLine = "/b x"});
    EXPECT_EQ(Environ("S_USER"), "FRED");
    EXPECT_EQ(Environ("S_SERVER"), "");
    EXPECT_EQ(CommandLine(), "/b x");
    EXPECT_EQ(DosVersion(), 330);
    EXPECT_EQ(DateString(), "07-04-1994");
}

TEST_F(DosServicesTest, TimerHasHundredths) {
    Reinstall({.startSeconds = 100.1234});
    EXPECT_DOUBLE_EQ(Timer(), 100.12);
}

TEST_F(DosServicesTest, PauseTakesItsTimeOnTheVirtualClock) {
    const double start = host().Now();
    // The script idles longer than the pause lasts, so the pause has to end by its own time and
    // not because input ran out.
    host().Idle(10);
    Pause(4);
    EXPECT_GE(host().Now() - start, 4.0);
    EXPECT_LT(host().Now() - start, 4.0 + 2 * pc::Machine::kTick);
}

TEST_F(DosServicesTest, AKeyEndsAPauseAndIsUsedUp) {
    const double start = host().Now();
    // Enter arrives after one second of the four and ends the pause. Esc must stay unread, which
    // is the one step still left in the script.
    host().Idle(1).Key(pc::keys::Enter).Key(pc::keys::Esc);
    Pause(4);
    EXPECT_LT(host().Now() - start, 1.2);
    EXPECT_TRUE(machine().keyboard.empty());
    EXPECT_EQ(host().StepsLeft(), 1u);
}

TEST_F(DosServicesTest, APauseRunsOnPastMidnight) {
    // One second before midnight, a two-second pause ends at 1.0 on a clock that has gone back to
    // 0. Waiting for the clock to reach 86401 would never end.
    Reinstall({.startSeconds = 86399});
    host().Idle(10);
    Pause(2);
    EXPECT_GE(host().Now(), 1.0);
    EXPECT_LT(host().Now(), 1.2);
}

TEST_F(DosServicesTest, APauseWithAnEmptyScriptStillEnds) {
    Pause(1);  // a timed wait: the clock moves on without input
    EXPECT_TRUE(host().ScriptDone());
}

// A host whose clock moves only by the waits asked of it: how a real host sleeps.
class SleepingHost : public pc::Host {
  public:
    std::vector<double> waits;
    void Wait(const pc::Frame&, double timeoutSeconds, pc::InputSink&, int) override {
        waits.push_back(timeoutSeconds);
        if (timeoutSeconds > 0) now_ += timeoutSeconds;
    }
    void Flush(const pc::Frame&) override {}
    // Rounds down to hundredths, so the time read can lag behind the time slept.
    double SecondsSinceMidnight() override { return std::floor(now_ * 100) / 100; }
    pc::Date Today() override { return {}; }
    void Beep(const pc::Frame&) override {}
    void PlayTune(const pc::Frame&, const std::string&, const std::vector<pc::ToneStep>&) override {
    }

  private:
    // Starts between two hundredths, so that the rounding down has an effect from the first
    // reading.
    double now_ = 100.004;
};

TEST(PauseOnASleepingHost, WaitsOnceToItsEndNotEveryTickNorAfter) {
    // The 0.055 case shows why a wait may be slightly longer than asked: from 100.004, a bare
    // 0.055 leads to 100.059, which reads 100.05, only 0.05 after the 100.00 read at the start. A
    // second wait would follow, so the first must include a margin, here below 0.02.
    for (double seconds : {1.0, 0.5, 0.055}) {
        auto owned = std::make_unique<SleepingHost>();
        // The machine takes ownership of the host below, so this reference is good only while that
        // machine is installed.
        SleepingHost& host = *owned;
        pc::InstallMachine(std::make_unique<pc::Machine>(std::move(owned)));
        Pause(seconds);
        ASSERT_EQ(host.waits.size(), 1u) << seconds;
        EXPECT_GE(host.waits[0], seconds);
        EXPECT_LT(host.waits[0], seconds + 0.02);
        // Nothing timed is left pending: the next wait is for a key alone.
        pc::TheMachine().Idle();
        EXPECT_LT(host.waits.back(), 0) << seconds;
    }
    // No fixture looks after the machine in this test, so it takes out the last one itself.
    pc::InstallMachine(nullptr);
}

}  // namespace
}  // namespace qw::test
