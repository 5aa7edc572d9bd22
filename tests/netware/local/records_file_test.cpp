// The login records read in one go: every user login in the file's order, other entries and
// a torn last record left out, and a named file that is no plain file read as nobody.
#include "tests/support/records_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utmpx.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/environment/environment_names.hpp"
#include "netware/local/login_records.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

using netware::LoginRecord;
using netware::LoginRecords;
using netware::ReadLoginRecords;

namespace fs = std::filesystem;

// Builds one record as it lies in the file. The entry starts zeroed, so fields not set here have
// the same bytes in every run.
utmpx Entry(short type, const std::string& user, const std::string& line, int when) {
    utmpx entry{};
    entry.ut_type = type;
    // strncpy fills the rest of the field with zeros but adds no terminator to a name that takes
    // up the whole field, so keep test names shorter than the field if they must end in a zero.
    std::strncpy(entry.ut_user, user.c_str(), sizeof entry.ut_user);
    std::strncpy(entry.ut_line, line.c_str(), sizeof entry.ut_line);
    entry.ut_tv.tv_sec = when;
    return entry;
}

class RecordsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qw-records-XXXXXX").string();
        // mkdtemp overwrites the X's in pattern itself, so the string must be writable and holds
        // the real directory name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The environment belongs to the whole process: left set, the variable would point later
        // tests at a file that is about to be removed.
        unsetenv(environment::kRecords);
        fs::remove_all(dir_);
    }
    LoginRecords ReadFrom(const fs::path& path) {
        // The last argument, 1, replaces an earlier value, so one test can read several paths in
        // turn.
        setenv(environment::kRecords, path.c_str(), 1);
        return ReadLoginRecords();
    }
    // Stores the records as raw memory, which is the file's own layout, and then tornBytes filler
    // bytes that stand for a record cut off midway.
    fs::path Write(const std::vector<utmpx>& entries, std::size_t tornBytes = 0) {
        fs::path path = dir_ / "utmp";
        std::string bytes(reinterpret_cast<const char*>(entries.data()),
                          entries.size() * sizeof(utmpx));
        bytes.append(tornBytes, 'x');
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the path is handed back.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir_;
};

TEST_F(RecordsFileTest, EveryUserLoginInOrderAndNothingElse) {
    std::vector<utmpx> entries;
    std::vector<LoginRecord> expected;
    // The extra entries come at i = 0, 1000 and 2000 (dead) and at 1, 1001 and 2001 (no user
    // name). The file therefore holds 3006 whole records, of which 3000 are expected back.
    for (int i = 0; i < 3000; ++i) {
        const std::string user = "user" + std::to_string(i);
        const std::string line = "pts/" + std::to_string(i);
        entries.push_back(Entry(USER_PROCESS, user, line, 1700000000 + i));
        expected.push_back({user, line, 1700000000 + i});
        if (i % 1000 == 0) entries.push_back(Entry(DEAD_PROCESS, "gone", "pts/9999", 1));
        if (i % 1000 == 1) entries.push_back(Entry(USER_PROCESS, "", "pts/9998", 1));
    }
    // Half a record at the end is dropped silently: problem must stay empty.
    const LoginRecords records = ReadFrom(Write(entries, sizeof(utmpx) / 2));
    EXPECT_EQ(records.problem, "");
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(records.logins.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(records.logins[i].user, expected[i].user) << i;
        EXPECT_EQ(records.logins[i].line, expected[i].line) << i;
        EXPECT_EQ(records.logins[i].loginTime, expected[i].loginTime) << i;
    }
}

TEST_F(RecordsFileTest, NamedFileMissingIsAProblemAndNoPlainFileIsNobody) {
    const LoginRecords missing = ReadFrom(dir_ / "nowhere");
    EXPECT_TRUE(missing.logins.empty());
    EXPECT_NE(missing.problem.find("No such file or directory"), std::string::npos)
        << missing.problem;

    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Each of these could trap a plain read loop: opening a FIFO with no writer can block, and
    // /dev/zero has no end. Only the empty list is checked here, not what problem says.
    for (const fs::path& path : {fifo, dir_, fs::path("/dev/zero")}) {
        const LoginRecords none = ReadFrom(path);
        EXPECT_TRUE(none.logins.empty()) << path;
    }
}

// A write lock shuts out a reader's shared lock, so the wait runs out and the problem text is
// expected. Another reader's lock can be shared, so the same read succeeds with an empty problem.
struct LockCase {
    std::string name;
    short lockType;
    bool readWithoutTheLock;
};

void PrintTo(const LockCase& c, std::ostream* os) {
    PrintCase(c, os);
}

class RecordsLock : public RecordsFileTest, public ::testing::WithParamInterface<LockCase> {};

// A lock held for ever bounds the wait: the records are read without it, and said so.
TEST_P(RecordsLock, IsWaitedForAWhileAtMost) {
    const LockCase& c = GetParam();
    const fs::path path = Write({Entry(USER_PROCESS, "bob", "pts/4", 1700000000)});
    const RecordsLockHolder holder(path, c.lockType);
    // If the lock were not really held, the read would show nothing about waiting for it.
    ASSERT_TRUE(holder.Held());
    // Set by hand, since ReadFrom passes no time limit and this test needs its own of 200 ms.
    setenv(environment::kRecords, path.c_str(), 1);
    const LoginRecords records = ReadLoginRecords(std::chrono::milliseconds(200));
    ASSERT_EQ(records.logins.size(), 1u);
    EXPECT_EQ(records.logins[0].user, "bob");
    EXPECT_EQ(records.problem,
              c.readWithoutTheLock
                  ? path.string() + ": held locked by another process; read without the lock"
                  : "");
}

INSTANTIATE_TEST_SUITE_P(Holders, RecordsLock,
                         ::testing::Values(LockCase{"AWriter", F_WRLCK, true},
                                           LockCase{"AnotherReader", F_RDLCK, false}),
                         CaseName{});

}  // namespace
}  // namespace qw::test
