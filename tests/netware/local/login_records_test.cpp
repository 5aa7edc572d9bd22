// logind's sessions and utmp's records made into one list, and the records taken from a utmp
// entry, without running anything.
#include "netware/local/login_records.hpp"

#include <gtest/gtest.h>
#include <utmpx.h>

#include <cstring>
#include <string>
#include <vector>

namespace qw::netware {

// GoogleTest finds this through argument-dependent lookup, so it has to stand in LoginRecord's own
// namespace. PrintToString quotes the strings, which keeps an empty line or host visible in a
// failure.
void PrintTo(const LoginRecord& record, std::ostream* out) {
    *out << "{" << ::testing::PrintToString(record.user) << ", "
         << ::testing::PrintToString(record.line) << ", " << record.loginTime << ", "
         << (record.remote ? "remote " : "local ") << ::testing::PrintToString(record.remoteHost)
         << "}";
}

// The vector comparison inside EXPECT_EQ looks this up from namespace std, where only
// LoginRecord's namespace is searched; moved into the unnamed namespace below, it would not be
// found.
static bool operator==(const LoginRecord& a, const LoginRecord& b) {
    return a.user == b.user && a.line == b.line && a.loginTime == b.loginTime &&
           a.remote == b.remote && a.remoteHost == b.remoteHost;
}

namespace {

// Fills the fields by position, so the order here must follow LoginRecord's declaration.
LoginRecord Local(std::string user, std::string line, std::int64_t time) {
    return {std::move(user), std::move(line), time, false, ""};
}

LoginRecord Remote(std::string user, std::string line, std::int64_t time, std::string host) {
    return {std::move(user), std::move(line), time, true, std::move(host)};
}

struct MergeCase {
    const char* label;
    std::vector<LoginRecord> sessions;
    std::vector<LoginRecord> utmp;
    std::vector<LoginRecord> merged;
};

// A login time of 0 stands for one the session does not tell: a session at 0 matched with a utmp
// record at 100 comes out at 100, while one at 300 keeps 300. Records match by terminal, and the
// user decides whether the utmp time is taken or the record is dropped.
TEST(MergeLoginRecords, EachSessionOnceWithWhatUtmpAddsToIt) {
    const std::vector<MergeCase> cases = {
        {"no source has anyone", {}, {}, {}},
        {"logind alone", {Local("alice", "pts/1", 0)}, {}, {Local("alice", "pts/1", 0)}},
        {"utmp alone", {}, {Local("bob", "tty2", 50)}, {Local("bob", "tty2", 50)}},
        {"one session in both: utmp's time, logind's remote host",
         {Remote("alice", "pts/1", 0, "192.0.2.4")},
         {Local("alice", "pts/1", 100)},
         {Remote("alice", "pts/1", 100, "192.0.2.4")}},
        {"the same terminal written with /dev/ in one of them",
         {Local("alice", "pts/1", 0)},
         {Local("alice", "/dev/pts/1", 100)},
         {Local("alice", "pts/1", 100)}},
        {"logind's own time is kept",
         {Local("alice", "pts/1", 300)},
         {Local("alice", "pts/1", 100)},
         {Local("alice", "pts/1", 300)}},
        {"a stale utmp record of another user on a session's terminal goes",
         {Local("carol", "pts/1", 0)},
         {Local("alice", "pts/1", 100)},
         {Local("carol", "pts/1", 0)}},
        {"utmp's other terminals follow the sessions",
         {Local("alice", "pts/1", 0)},
         {Local("bob", "pts/2", 20), Local("alice", "pts/1", 10), Local("alice", "tty3", 30)},
         {Local("alice", "pts/1", 10), Local("bob", "pts/2", 20), Local("alice", "tty3", 30)}},
        {"two utmp records for one session's terminal: the first one's time",
         {Local("alice", "pts/1", 0)},
         {Local("alice", "pts/1", 10), Local("alice", "pts/1", 20)},
         {Local("alice", "pts/1", 10)}},
        {"two utmp records of a terminal no session is on stay as they were",
         {},
         {Local("bob", "pts/2", 20), Local("bob", "pts/2", 30)},
         {Local("bob", "pts/2", 20), Local("bob", "pts/2", 30)}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Comparing vectors checks order as well as content, so sessions must come first and the
        // remaining utmp records after them in their own order.
        EXPECT_EQ(MergeLoginRecords(c.sessions, c.utmp), c.merged);
    }
}

// Just one prefix goes, slash included: "/dev//dev/x" loses five characters and leaves "/dev/x",
// which is not stripped again.
TEST(RelativeToDev, OnlyALeadingDevGoes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/dev/pts/3", "pts/3"},
        {"pts/3", "pts/3"},
        {"/dev/tty1", "tty1"},
        {"/dev/", ""},
        {"/devpts/3", "/devpts/3"},
        {"dev/pts/3", "dev/pts/3"},
        {"", ""},
        {"/dev//dev/x", "/dev/x"},
    };
    for (const auto& [line, relative] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(RelativeToDev(line), relative);
    }
}

TEST(RecordFromEntry, NameTerminalAndTimeOfAUserLogin) {
    // Zeroed first, so the five bytes of "alice", copied without a terminator, are still followed
    // by a NUL.
    utmpx entry{};
    entry.ut_type = USER_PROCESS;
    std::memcpy(entry.ut_user, "alice", 5);
    std::memset(entry.ut_line, 'x', sizeof entry.ut_line);  // the field full, no NUL
    std::memcpy(entry.ut_host, "192.0.2.4", 9);
    entry.ut_tv.tv_sec = 1'900'000'000;
    ASSERT_TRUE(IsUserLogin(entry));
    // Local expects no remote host although ut_host was filled in, so the entry's host must not
    // reach the record.
    EXPECT_EQ(RecordFromEntry(entry),
              Local("alice", std::string(sizeof entry.ut_line, 'x'), 1'900'000'000));

    entry.ut_type = LOGIN_PROCESS;
    EXPECT_FALSE(IsUserLogin(entry));
    entry.ut_type = USER_PROCESS;
    // A NUL in the first byte empties the name whatever follows it; with the type set back, the
    // name alone causes the refusal.
    entry.ut_user[0] = '\0';
    EXPECT_FALSE(IsUserLogin(entry));
}

}  // namespace
}  // namespace qw::netware
