// The real list stand-in's output, over login records of the test's own, read back by the
// program's own reader: every name comes back as it was logged in, once.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>
#include <utmpx.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "main/user_list_reader.hpp"
#include "tests/support/program_session.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

struct Login {
    std::string user;
    std::string line;
};

// Writes the records through the C library, into a file that must exist first.
void WriteLoginRecords(const fs::path& path, const std::vector<Login>& logins) {
    WriteFile(path, "");
    ASSERT_EQ(utmpxname(path.c_str()), 0);
    setutxent();
    int id = 0;
    for (const Login& login : logins) {
        utmpx entry{};
        entry.ut_type = USER_PROCESS;
        entry.ut_pid = 4000 + id;
        std::strncpy(entry.ut_user, login.user.c_str(), sizeof entry.ut_user);
        std::strncpy(entry.ut_line, login.line.c_str(), sizeof entry.ut_line);
        std::strncpy(entry.ut_id, std::to_string(++id).c_str(), sizeof entry.ut_id);
        entry.ut_tv.tv_sec = 1'700'000'000 + id * 60;
        EXPECT_NE(pututxline(&entry), nullptr) << login.user << ": " << std::strerror(errno);
    }
    endutxent();
}

std::string TrimTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(UserListReadBack, NamesComeBackExactlyOnceEachInOrder) {
    if (!fs::exists(QW_USERLIST_PROGRAM)) GTEST_SKIP() << "the list stand-in is not built";
    std::string pattern = (fs::temp_directory_path() / "qw-readback-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path records = fs::path(pattern) / "records";
    // alice twice (one line a user), a name filling all 15 columns, one of a single letter.
    // The caller is among them, so whether this test has a terminal does not matter.
    const std::vector<Login> logins = {{"zoe", "pts/91"},
                                       {"alice", "pts/92"},
                                       {"bob", "tty3"},
                                       {"fifteen.chars.x", "pts/93"},
                                       {"alice", "pts/94"},
                                       {"q", "pts/95"},
                                       {getpwuid(getuid())->pw_name, "pts/96"}};
    WriteLoginRecords(records, logins);

    const auto result = qw::test::RunCommand(
        {"env", "QUILLWIRE_UTMP=" + records.string(), "TZ=UTC", QW_USERLIST_PROGRAM});
    fs::remove_all(pattern);
    ASSERT_EQ(result.status, 0);

    std::set<std::string> expected;
    for (const Login& login : logins) expected.insert(login.user);

    const UserList list = ParseUserList(result.output);
    EXPECT_EQ(list.errorNumber, 0);
    ASSERT_EQ(list.userCount, static_cast<int>(expected.size()) + 1) << result.output;
    std::vector<std::string> names;
    for (int i = 1; i < list.userCount; ++i) {
        const std::string& slice = list.names[static_cast<std::size_t>(i)];
        EXPECT_LE(slice.size(), 15u);
        names.push_back(TrimTrailingBlanks(slice));
    }
    EXPECT_EQ(names, std::vector<std::string>(expected.begin(), expected.end())) << result.output;
}

}  // namespace
}  // namespace qw::test
