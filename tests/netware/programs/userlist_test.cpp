// userlist run as a child process over records files of the test's own, checked column by
// column against the layout the program reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <utmpx.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/netware/stand_in_fixture.hpp"

namespace qw::test {
namespace {

struct UserLine {
    std::string connection;  // characters 1-10, trailing blanks removed
    std::string name;        // characters 13-27, as they stand
    std::string loginTime;   // from character 30
};

bool operator==(const UserLine& a, const UserLine& b) {
    return a.connection == b.connection && a.name == b.name && a.loginTime == b.loginTime;
}

void PrintTo(const UserLine& line, std::ostream* out) {
    *out << "{" << ::testing::PrintToString(line.connection) << ", "
         << ::testing::PrintToString(line.name) << ", " << ::testing::PrintToString(line.loginTime)
         << "}";
}

std::string Padded(std::string name) {
    name.resize(15, ' ');
    return name;
}

std::string TrimmedRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class UserListTest : public StandInTest {
  protected:
    // The output's lines without their CR LF; a failure when any line ends otherwise.
    static std::vector<std::string> Lines(const std::string& output) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < output.size()) {
            const std::size_t end = output.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "last line not ended with CR LF";
            if (end == std::string::npos) break;
            lines.push_back(output.substr(start, end - start));
            EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
            start = end + 2;
        }
        return lines;
    }

    static std::vector<UserLine> CheckedUserLines(const std::string& output) {
        const std::vector<std::string> lines = Lines(output);
        EXPECT_GE(lines.size(), 4u);
        if (lines.size() < 4) return {};
        EXPECT_EQ(lines[0], "User Information for Server " + ShortHost());
        EXPECT_EQ(lines[1], "Connection  User Name        Login Time");
        EXPECT_EQ(lines[2], "----------  ---------------  ----------------");
        EXPECT_EQ(lines[3], "");
        std::vector<UserLine> users;
        for (std::size_t i = 4; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            EXPECT_GE(line.size(), 29u) << line;
            if (line.size() < 29) continue;
            EXPECT_EQ(line.substr(10, 2), "  ") << line;
            EXPECT_EQ(line.substr(27, 2), "  ") << line;
            users.push_back(
                {TrimmedRight(line.substr(0, 10)), line.substr(12, 15), line.substr(29)});
        }
        return users;
    }
};

TEST_F(UserListTest, OneSortedLinePerLoggedInUser) {
    const std::string me = Me().name;
    DescribeLogins({
        {"bob", "pts/7", 1'700'000'000},
        {"alice", "pts/3", 1'700'003'600},
        {"alice", "tty2", 1'699'990'000},  // her earliest login is the one shown
        {"carol", "tty3", 1'700'000'000, LOGIN_PROCESS},
        {"dave", "pts/4", 1'700'000'000, DEAD_PROCESS},
        {"averyverylongloginname", "pts/12", 1'700'000'060},
        {"eve\x1b[31m", "pts/5", 1'700'000'120},
        {me, "pts/1", 1'700'007'200},
    });
    const ChildResult result = UserList();
    EXPECT_EQ(result.status, 0);
    std::vector<UserLine> expected = {
        {"tty2", Padded("alice"), "2023-11-14 19:26"},
        {"pts/12", "averyverylonglo", "2023-11-14 22:14"},
        {"pts/7", Padded("bob"), "2023-11-14 22:13"},
        {"pts/5", Padded("eve?[31m"), "2023-11-14 22:15"},
        {"pts/1", Padded(me), "2023-11-15 00:13"},
    };
    std::sort(expected.begin(), expected.end(),
              [](const UserLine& a, const UserLine& b) { return a.name < b.name; });
    EXPECT_EQ(CheckedUserLines(result.out), expected);
    EXPECT_NE(result.err.find("login name averyverylongloginname is longer than 15 characters; "
                              "listed cut to averyverylonglo"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("login name eve?[31m holds blanks or control characters"),
              std::string::npos)
        << result.err;
}

// The group's own name is no login's: listed as it stands, it would send to everyone. Any
// other case is a login like another.
TEST_F(UserListTest, ALoginNamedAsTheGroupIsMarked) {
    DescribeLogins({{"EVERYONE", "pts/7", 1'700'000'000}, {"everyone", "pts/8", 1'700'000'000}});
    const ChildResult result = UserList();
    EXPECT_EQ(result.status, 0);
    const std::vector<UserLine> expected = {
        {"pts/7", Padded("EVERYONE?"), "2023-11-14 22:13"},
        {"pts/8", Padded("everyone"), "2023-11-14 22:13"},
    };
    EXPECT_EQ(CheckedUserLines(result.out), expected);
    EXPECT_EQ(result.err,
              "userlist: login name EVERYONE is the name of the group of all users; listed as "
              "EVERYONE?\n");
}

// The program names the chosen server; this host by any of its names is listed here, and
// so is any server while other hosts are turned off.
TEST_F(UserListTest, TheChosenServerWhenItIsThisHostOrOtherHostsAreOff) {
    DescribeLogins({{"bob", "pts/7", 1'700'000'000}});
    std::string upper = ShortHost();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::vector<std::string>> settings = {
        {"QUILLWIRE_SERVER=" + upper},
        {"QUILLWIRE_SERVER=fs1", "QUILLWIRE_LOCAL_SERVERS=FS1"},
        {"QUILLWIRE_SERVER=mars", "QUILLWIRE_SSH=none"},
    };
    // Misrouted to ssh, these would fail at once.
    for (const std::string& name :
         {std::string("localhost"), std::string("LOCALHOST"), std::string("127.0.0.1"),
          std::string("::1"), CanonicalHost()}) {
        settings.push_back({"QUILLWIRE_SERVER=" + name, "QUILLWIRE_SSH=/nonexistent/ssh"});
    }
    for (const auto& environment : settings) {
        SCOPED_TRACE(environment.front());
        ChildOptions options;
        options.environment = environment;
        const ChildResult result = UserList(options);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(result.out.starts_with("User Information for Server " + ShortHost() + "\r\n"));
        EXPECT_NE(result.out.find(Padded("bob")), std::string::npos) << result.out;
    }
}

// Empty records (a container keeps none): the caller is listed at their own terminal, as
// SEND finds them there, and not at all without one, since nothing could reach them.
TEST_F(UserListTest, CallerIsListedAtTheirOwnTerminalWhenTheRecordsAreEmpty) {
    PtyPair& terminal = NewTerminal();
    ChildOptions controlling;
    controlling.controllingTerminal = terminal.Path();
    ChildOptions onInput;
    onInput.standardInput = terminal.Path();
    struct Seating {
        const char* label;
        ChildOptions options;
        std::vector<UserLine> expected;
    };
    const std::vector<Seating> cases = {
        {"no terminal at all", {}, {}},
        {"only the controlling terminal, as the program runs it",
         controlling,
         {{terminal.Line(), Padded(Me().name), ""}}},
        {"standard input", onInput, {{terminal.Line(), Padded(Me().name), ""}}},
    };
    for (const Seating& c : cases) {
        SCOPED_TRACE(c.label);
        const ChildResult result = UserList(c.options);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(CheckedUserLines(result.out), c.expected);
    }
}

// Whoever userlist lists, SEND reaches, however the caller sits and whatever the records say.
TEST_F(UserListTest, EveryoneListedCanBeSentTo) {
    PtyPair& own = NewTerminal();
    PtyPair& bobs = NewTerminal();
    ChildOptions controlling;
    controlling.controllingTerminal = own.Path();
    struct Case {
        const char* label;
        std::vector<TestLogin> logins;
        ChildOptions options;
    };
    const std::vector<Case> cases = {
        {"empty records, seated at a terminal", {}, controlling},
        {"records naming the caller elsewhere", {{Me().name, bobs.Line()}}, controlling},
        {"records of another user only",
         {{Me().name == "bob" ? "bobby" : "bob", bobs.Line()}},
         controlling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DescribeLogins(c.logins);
        const std::vector<UserLine> users = CheckedUserLines(UserList(c.options).out);
        ASSERT_FALSE(users.empty());
        for (const UserLine& user : users) {
            if (user.name != Padded(Me().name)) continue;  // others' terminals are not theirs
            const ChildResult sent =
                Send({"Hi", ShortHost() + "/" + TrimmedRight(user.name)}, c.options);
            EXPECT_EQ(sent.status, 0) << sent.out << sent.err;
            EXPECT_EQ(sent.out.find("not logged in"), std::string::npos) << sent.out;
        }
    }
}

TEST_F(UserListTest, CallerShowsTheControllingTerminal) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{"bob", terminal.Line(), 1'700'000'000}});
    ChildOptions seated;
    seated.controllingTerminal = terminal.Path();
    const ChildResult result = UserList(seated);
    EXPECT_EQ(result.status, 0);
    const std::vector<UserLine> users = CheckedUserLines(result.out);
    const auto mine = std::find_if(users.begin(), users.end(),
                                   [](const UserLine& u) { return u.name == Padded(Me().name); });
    ASSERT_NE(mine, users.end());
    EXPECT_EQ(mine->connection, terminal.Line());
    EXPECT_EQ(mine->loginTime, "");
}

TEST_F(UserListTest, UnreadableRecordsFileIsReportedAndTheCallerStillListed) {
    UseRecordsFile(RecordsPath() + ".missing");
    PtyPair& terminal = NewTerminal();
    ChildOptions seated;
    seated.standardInput = terminal.Path();
    const ChildResult result = UserList(seated);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.err.starts_with("userlist: ")) << result.err;
    EXPECT_NE(result.err.find(".missing: No such file or directory"), std::string::npos)
        << result.err;
    const std::vector<UserLine> expected = {{terminal.Line(), Padded(Me().name), ""}};
    EXPECT_EQ(CheckedUserLines(result.out), expected);
}

// A list it could not write whole is a failure, in one line: the caller must not take the
// part that was written for the list.
TEST_F(UserListTest, AListItCannotWriteIsAFailureInOneLine) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{"bob", terminal.Line(), 1'700'000'000}});
    const ChildResult result = UserListWritingTo("/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "userlist: write error: No space left on device\n");
}

// A process that holds the records locked for ever holds the list up for a while only, as
// the C library's reader does: then they are read without the lock, and said so.
TEST_F(UserListTest, ARecordsFileHeldLockedIsReadWithoutTheLockAfterAWhile) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{"bob", terminal.Line(), 1'700'000'000}});
    const RecordsLockHolder holder(RecordsPath(), F_WRLCK);
    ASSERT_TRUE(holder.Held());
    const ChildResult result = UserList();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "userlist: " + RecordsPath() +
                              ": held locked by another process; read without the lock\n");
    const std::vector<UserLine> users = CheckedUserLines(result.out);
    EXPECT_NE(std::find_if(users.begin(), users.end(),
                           [](const UserLine& u) { return u.name == Padded("bob"); }),
              users.end())
        << result.out;
}

}  // namespace
}  // namespace qw::test
