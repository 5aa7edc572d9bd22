// The stand-ins on a system that keeps its login sessions in systemd-logind. The test gets
// a /run of its own in a mount namespace of its own and writes there what the system's
// records would hold: utmp at /run/utmp and logind's session files under /run/systemd,
// which libsystemd reads as they stand; no logind or D-Bus runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utmpx.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/environment/environment_names.hpp"
#include "netware/local/login_records.hpp"
#include "netware/local/user_table.hpp"
#include "netware/remote/remote_frame.hpp"
#include "netware/remote/run_session_wire.hpp"
#include "tests/netware/stand_in_fixture.hpp"
#include "tests/support/eventually.hpp"

namespace qw::test {
namespace {

using netware::EncodeRequest;
using netware::FormatLoginTime;
using netware::LoginRecord;
using netware::LoginRecords;
using netware::ReadLoginRecords;

namespace fs = std::filesystem;

constexpr std::int64_t kSessionStart = 1'700'000'000;

// One session file as logind writes it. Of its keys, sd-login reads for what the stand-ins
// ask UID, TTY, STATE, CLASS, REMOTE and REMOTE_HOST (and REALTIME, where it tells the start).
struct Session {
    std::string id;
    Account account;
    std::string tty;  // "" for a session without a terminal
    std::string state = "online";
    std::string remoteHost{};  // "" for a local session
    std::int64_t start = kSessionStart;
    std::string kind = "user";  // logind's class of the session
};

// The time a session's start shows as: only a libsystemd that tells it gives it.
std::string ShownStart(std::int64_t seconds) {
    return QW_LOGIND_START_TIME ? FormatLoginTime(seconds) : "";
}

struct Listed {
    std::string connection;
    std::string name;
    std::string loginTime;
    bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& line, std::ostream* out) {
    *out << "{" << line.connection << ", " << line.name << ", " << line.loginTime << "}";
}

std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The user lines of a listing, in the columns the program reads them from.
std::vector<Listed> UserLines(const std::string& listing) {
    std::vector<Listed> users;
    std::size_t start = 0;
    for (int line = 0; start < listing.size(); ++line) {
        const std::size_t end = listing.find("\r\n", start);
        if (end == std::string::npos) break;
        const std::string text = listing.substr(start, end - start);
        start = end + 2;
        if (line < 4) continue;  // the heading
        users.push_back({Trimmed(text.substr(0, 10)), Trimmed(text.substr(12, 15)),
                         text.size() > 29 ? text.substr(29) : ""});
    }
    return users;
}

class LogindTest : public StandInTest {
  protected:
    void SetUp() override {
        if (!QW_LOGIND) GTEST_SKIP() << "built without libsystemd (QW_LOGIND=OFF)";
        if (geteuid() != 0) GTEST_SKIP() << "a mount namespace of the test's own needs root";
        if (unshare(CLONE_NEWNS) != 0) {
            GTEST_SKIP() << "no mount namespace to be had: " << std::strerror(errno);
        }
        // Where the root is no mount point (a chroot), the mount holding it cannot be named from
        // here to keep it private, and a /run mounted on it could reach the outer system's.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            if (errno == EINVAL) GTEST_SKIP() << "the root is not a mount point (a chroot)";
            FAIL() << std::strerror(errno);
        }
        ASSERT_EQ(mount("qw-run", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755,size=1m"), 0)
            << std::strerror(errno);
        ownRun_ = true;
        // The C library's utmp must be the one in this /run, never the real system's.
        if (fs::canonical(fs::path(_PATH_UTMPX).parent_path()) != "/run") {
            GTEST_SKIP() << _PATH_UTMPX << " is not in /run";
        }
        StandInTest::SetUp();
        standInReady_ = true;
        UseRecordsFile("");  // the system's records, as the programs are installed
        others_ = OtherAccounts();
        if (others_.size() < 3) GTEST_SKIP() << "needs three accounts besides " << Me().name;
    }

    void TearDown() override {
        if (standInReady_) StandInTest::TearDown();
        if (ownRun_) umount2("/run", MNT_DETACH);
    }

    static std::vector<Account> OtherAccounts() {
        std::vector<Account> accounts;
        for (const char* name : {"daemon", "bin", "sys", "nobody", "sync", "games", "man"}) {
            const passwd* account = getpwnam(name);
            if (account != nullptr && account->pw_uid != getuid()) {
                accounts.push_back({account->pw_name, account->pw_uid});
            }
        }
        return accounts;
    }

    const Account& Other(std::size_t index) const { return others_.at(index); }

    // A terminal of the test's own, handed to the account so that it may get messages.
    PtyPair& TerminalOf(const Account& account) {
        PtyPair& terminal = NewTerminal();
        terminal.GiveTo(account.uid);
        return terminal;
    }

    static void BootedWithSystemd() { fs::create_directories("/run/systemd/system"); }

    static void WriteSession(const Session& session) {
        fs::create_directories("/run/systemd/sessions");
        std::ofstream file("/run/systemd/sessions/" + session.id);
        file << "# This is private data. Do not parse.\n"
             << "UID=" << session.account.uid << "\nUSER=" << session.account.name
             << "\nACTIVE=1\nSTATE=" << session.state
             << "\nREMOTE=" << (session.remoteHost.empty() ? 0 : 1)
             << "\nTYPE=tty\nCLASS=" << session.kind << "\n";
        if (!session.tty.empty()) file << "TTY=" << session.tty << "\n";
        if (!session.remoteHost.empty()) file << "REMOTE_HOST=" << session.remoteHost << "\n";
        file << "SERVICE=sshd\nREALTIME=" << session.start * 1'000'000 << "\n";
        ASSERT_TRUE(file.good());
    }

    static void WriteSystemUtmp(const std::vector<TestLogin>& logins) {
        WriteRecordsFile(_PATH_UTMPX, logins);
    }

    static std::string Here() { return ShortHost() + "/"; }

  private:
    bool ownRun_ = false;
    bool standInReady_ = false;
    std::vector<Account> others_;
};

std::vector<Listed> Sorted(std::vector<Listed> users) {
    std::sort(users.begin(), users.end(),
              [](const Listed& a, const Listed& b) { return a.name < b.name; });
    return users;
}

std::string SentLine(const Account& account, const PtyPair& terminal) {
    return "Message sent to " + account.name + " on " + terminal.Line() + "\n";
}

// Report lines in a steady order, whatever order the terminals' numbers give.
std::vector<std::string> SortedLines(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(report.substr(start, end + 1 - start));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// logind alone (no utmp at all, as on a system built without it): users' sessions that have
// a terminal and are not closing are listed and reached, whatever else the directory holds
// (a login screen's or a screen lock's session, a file that names no session).
TEST_F(LogindTest, SessionsWithATerminalAreListedAndReached) {
    BootedWithSystemd();
    const Account me = Me();
    PtyPair& mine = TerminalOf(me);
    PtyPair& remote = TerminalOf(Other(0));
    PtyPair& closing = TerminalOf(Other(2));
    PtyPair& loginScreen = TerminalOf(Other(1));
    WriteSession({"c1", me, mine.Line()});
    WriteSession({"4", Other(0), remote.Path(), "active", "192.0.2.9"});  // "/dev/pts/N"
    WriteSession({"5", Other(1), ""});                                    // no terminal
    WriteSession({"6", Other(2), closing.Line(), "closing"});
    WriteSession({"bad name", Other(1), "tty9"});  // no session of logind's: unreadable
    WriteSession({"7", Other(1), loginScreen.Line(), "online", "", kSessionStart, "greeter"});
    WriteSession({"8", Other(1), loginScreen.Line(), "active", "", kSessionStart, "lock-screen"});
    ASSERT_FALSE(fs::exists(_PATH_UTMPX));

    const ChildResult listing = UserList();
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.err, "");
    const std::vector<Listed> expected = {
        {remote.Line(), Other(0).name, ShownStart(kSessionStart)},
        {mine.Line(), me.name, ShownStart(kSessionStart)},
    };
    EXPECT_EQ(UserLines(listing.out), Sorted(expected)) << listing.out;

    const ChildResult everyone = Send({"Hello", Here() + "EVERYONE"});
    EXPECT_EQ(everyone.status, 0) << everyone.err;
    std::vector<std::string> sent = {SentLine(me, mine), SentLine(Other(0), remote)};
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(SortedLines(everyone.out), sent);
    EXPECT_EQ(MessageText(mine.Received()), "Hello");
    EXPECT_EQ(MessageText(remote.Received()), "Hello");
    EXPECT_EQ(closing.Received(), "");
    EXPECT_EQ(loginScreen.Received(), "");

    for (const Account& absent : {Other(1), Other(2)}) {
        const ChildResult one = Send({"Hello", Here() + absent.name});
        EXPECT_EQ(one.status, 1);
        EXPECT_EQ(one.err, "User " + absent.name + " is not logged in on " + ShortHost() + "\n");
    }
}

// Both sources: a session in both is one login (its time from utmp where logind does not
// tell it), a utmp record of someone else on a session's terminal is stale, and utmp's
// other logins count as before. A later session, or one whose time is not known, is not
// the one listed. userlist and SEND agree on all of it.
TEST_F(LogindTest, ASessionKnownToBothIsOneLogin) {
    BootedWithSystemd();
    const Account me = Me();
    PtyPair& inBoth = TerminalOf(me);
    PtyPair& later = TerminalOf(me);
    PtyPair& handedOn = TerminalOf(Other(1));
    PtyPair& utmpOnly = TerminalOf(Other(2));
    constexpr std::int64_t kUtmpLogin = 1'699'000'000;
    WriteSystemUtmp({
        {me.name, inBoth.Line(), kUtmpLogin},
        {Other(0).name, handedOn.Line(), kUtmpLogin},  // logged out; the terminal is Other(1)'s
        {Other(2).name, utmpOnly.Line(), kUtmpLogin},
    });
    WriteSession({"3", me, inBoth.Path()});
    WriteSession({"7", Other(1), handedOn.Line()});
    WriteSession({"8", me, later.Line(), "online", "", kSessionStart + 3600});

    const ChildResult listing = UserList();
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.err, "");
    const std::string utmpTime = FormatLoginTime(kUtmpLogin);
    const std::vector<Listed> expected = {
        {handedOn.Line(), Other(1).name, ShownStart(kSessionStart)},
        {utmpOnly.Line(), Other(2).name, utmpTime},
        {inBoth.Line(), me.name, QW_LOGIND_START_TIME ? ShownStart(kSessionStart) : utmpTime},
    };
    EXPECT_EQ(UserLines(listing.out), Sorted(expected)) << listing.out;

    const ChildResult everyone = Send({"Hello", Here() + "EVERYONE"});
    EXPECT_EQ(everyone.status, 0) << everyone.err;
    std::vector<std::string> sent = {SentLine(me, inBoth), SentLine(me, later),
                                     SentLine(Other(1), handedOn), SentLine(Other(2), utmpOnly)};
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(SortedLines(everyone.out), sent);
    for (PtyPair* terminal : {&inBoth, &later, &handedOn, &utmpOnly}) {
        EXPECT_EQ(MessageText(terminal->Received()), "Hello");  // once each
    }

    const ChildResult mine = Send({"Hello", Here() + me.name});
    std::vector<std::string> mineSent = {SentLine(me, inBoth), SentLine(me, later)};
    std::sort(mineSent.begin(), mineSent.end());
    EXPECT_EQ(SortedLines(mine.out), mineSent);
    EXPECT_EQ(MessageText(inBoth.Received()), "Hello");

    const ChildResult stale = Send({"Hello", Here() + Other(0).name});
    EXPECT_EQ(stale.status, 1);
    EXPECT_EQ(stale.err, "User " + Other(0).name + " is not logged in on " + ShortHost() + "\n");
    EXPECT_EQ(handedOn.Received(), "");
}

// Where a user's sessions tell no start time (or the same one), the first logind made is
// the one listed, however its directory lists them.
TEST_F(LogindTest, AUsersFirstSessionIsTheOneListed) {
    BootedWithSystemd();
    PtyPair& first = TerminalOf(Other(0));
    PtyPair& second = TerminalOf(Other(0));
    PtyPair& third = TerminalOf(Other(0));
    WriteSession({"9", Other(0), first.Line()});
    WriteSession({"10", Other(0), second.Line()});
    WriteSession({"12", Other(0), third.Line()});

    const ChildResult listing = UserList();
    EXPECT_EQ(UserLines(listing.out),
              (std::vector<Listed>{{first.Line(), Other(0).name, ShownStart(kSessionStart)}}));
    const ChildResult sent = Send({"Hello", Here() + Other(0).name});
    std::vector<std::string> lines = {SentLine(Other(0), first), SentLine(Other(0), second),
                                      SentLine(Other(0), third)};
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(SortedLines(sent.out), lines);
}

// Neither source: utmp missing, and logind's files without a system booted with systemd
// (no /run/systemd/system, or something else of that name), or a system booted with it
// whose logind keeps no sessions. Only the caller is there, at the terminal they sit at.
TEST_F(LogindTest, NeitherSourceLeavesOnlyTheCaller) {
    PtyPair& seat = NewTerminal();
    PtyPair& stray = TerminalOf(Other(0));
    ChildOptions seated;
    seated.controllingTerminal = seat.Path();
    struct System {
        const char* label;
        void (*make)();
    };
    const std::vector<System> systems = {
        {"not booted with systemd", [] {}},
        {"a file where systemd's directory would be",
         [] { std::ofstream("/run/systemd/system").put('\n'); }},
        {"booted with systemd, no sessions",
         [] {
             BootedWithSystemd();
             fs::remove_all("/run/systemd/sessions");
         }},
    };
    for (const System& system : systems) {
        SCOPED_TRACE(system.label);
        fs::remove_all("/run/systemd");
        WriteSession({"2", Other(0), stray.Line()});
        system.make();

        const ChildResult listing = UserList(seated);
        EXPECT_EQ(listing.status, 0);
        EXPECT_EQ(listing.err, "");
        EXPECT_EQ(UserLines(listing.out), (std::vector<Listed>{{seat.Line(), Me().name, ""}}));

        const ChildResult everyone = Send({"Hello", Here() + "EVERYONE"}, seated);
        EXPECT_EQ(everyone.out, "Message sent to " + Me().name + " on " + seat.Line() + "\n");
        EXPECT_EQ(MessageText(seat.Received(), seat.Line()), "Hello");
        const ChildResult other = Send({"Hello", Here() + Other(0).name}, seated);
        EXPECT_EQ(other.status, 1);
        EXPECT_EQ(stray.Received(), "");
    }
}

// The setting names a utmp file to read alone: logind's sessions are not looked at then.
TEST_F(LogindTest, TheUtmpSettingReadsThatFileAlone) {
    BootedWithSystemd();
    PtyPair& sessions = TerminalOf(Other(0));
    PtyPair& filed = TerminalOf(Other(1));
    WriteSession({"2", Other(0), sessions.Line()});
    WriteSystemUtmp({{Other(0).name, sessions.Line()}});
    DescribeLogins({{Other(1).name, filed.Line(), kSessionStart}});
    UseRecordsFile(RecordsPath());

    const ChildResult listing = UserList();
    EXPECT_EQ(UserLines(listing.out),
              (std::vector<Listed>{{filed.Line(), Other(1).name, FormatLoginTime(kSessionStart)}}));
    const ChildResult everyone = Send({"Hello", Here() + "EVERYONE"});
    EXPECT_EQ(everyone.out, SentLine(Other(1), filed));
    EXPECT_EQ(sessions.Received(), "");
}

// Installed setgid, SEND reads the system's sessions and utmp whatever the caller's
// environment says; without the privilege the same environment is obeyed.
TEST_F(LogindTest, SetgidSendReadsTheSystemsSessionsWhateverTheEnvironment) {
    const std::string installed = InstallSetgidSend();
    if (installed.empty()) GTEST_SKIP() << "the scratch directory ignores the set-group-ID bit";
    ASSERT_FALSE(HasFailure());

    BootedWithSystemd();
    PtyPair& session = TerminalOf(Other(0));
    PtyPair& decoy = TerminalOf(Other(0));
    WriteSession({"2", Other(0), session.Line()});
    DescribeLogins({{Other(0).name, decoy.Line()}});
    UseRecordsFile(RecordsPath());
    ChildOptions steered;
    steered.environment = {"QUILLWIRE_CHARSET=CP437"};

    const ChildResult privileged = Run(installed, {"Hi", Here() + Other(0).name}, steered);
    EXPECT_EQ(privileged.status, 0) << privileged.err;
    EXPECT_EQ(privileged.out, SentLine(Other(0), session));
    EXPECT_EQ(MessageText(session.Received()), "Hi");
    EXPECT_EQ(decoy.Received(), "");

    const ChildResult plain = Run(QW_SEND_PROGRAM, {"Hi", Here() + Other(0).name}, steered);
    EXPECT_EQ(plain.out, SentLine(Other(0), decoy));
    EXPECT_EQ(MessageText(decoy.Received()), "Hi");
    EXPECT_EQ(session.Received(), "");
}

// The real, effective and saved group of a running process, from /proc.
std::vector<gid_t> GroupsOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::vector<gid_t> groups;
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("Gid:")) continue;
        std::istringstream numbers(line.substr(4));
        for (gid_t id = 0; groups.size() < 3 && numbers >> id;) groups.push_back(id);
    }
    return groups;
}

// Installed setgid, the serving side of a run's session never takes the group itself: it
// waits for requests with the group lowered, as SEND starts, and only each request's own
// process raises it to open the terminals.
TEST_F(LogindTest, ASetgidServingSideLeavesTheGroupToEachRequest) {
    const std::string installed = InstallSetgidSend();
    if (installed.empty()) GTEST_SKIP() << "the scratch directory ignores the set-group-ID bit";
    ASSERT_FALSE(HasFailure());
    struct stat file {};
    ASSERT_EQ(stat(installed.c_str(), &file), 0);
    BootedWithSystemd();
    PtyPair& terminal = TerminalOf(Other(0));
    WriteSession({"2", Other(0), terminal.Line()});
    const std::string requests = Scratch() + "/requests";
    ASSERT_EQ(mkfifo(requests.c_str(), 0600), 0) << std::strerror(errno);
    ChildOptions fromSsh;
    fromSsh.standardInput = requests;
    const pid_t serving = Start(installed, {"--serve-run"}, fromSsh);
    // Its writing end opens once the child has opened the reading one.
    int feed = -1;
    ASSERT_TRUE(Eventually([&] {
        feed = open(requests.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return feed >= 0;
    })) << std::strerror(errno);
    ASSERT_EQ(fcntl(feed, F_SETFL, 0), 0);
    const auto lowered = [&] {
        const std::vector<gid_t> groups = GroupsOf(serving);
        return groups.size() == 3 && groups[1] == groups[0] && groups[2] == file.st_gid;
    };
    EXPECT_TRUE(Eventually(lowered)) << "waiting, the group is held lowered";

    const std::string request = EncodeRequest({Other(0).name, "hi there", "hosta/alice"});
    const std::string counted = std::to_string(request.size()) + "\n" + request;
    ASSERT_EQ(write(feed, counted.data(), counted.size()), static_cast<ssize_t>(counted.size()));
    std::string received;
    EXPECT_TRUE(Eventually([&] {
        received += terminal.Received();
        return MessageText(received, "", "hosta/alice") == "hi there";
    })) << received;
    EXPECT_TRUE(lowered()) << "served, the group is still lowered";
    close(feed);
    const ChildResult served = Finish(serving);
    EXPECT_EQ(served.status, 0);
    EXPECT_EQ(served.out,
              "quillwire-serve 1\n" +
                  netware::EncodeServed(0, "quillwire-send 2\n" + SentLine(Other(0), terminal)));
}

// The serving side, which another host's stand-ins reach through ssh, reads the same sources.
TEST_F(LogindTest, TheServingSideReadsTheSameSessions) {
    BootedWithSystemd();
    PtyPair& terminal = TerminalOf(Other(0));
    WriteSession({"9", Other(0), terminal.Line(), "active", "192.0.2.9"});

    const ChildResult listing = Run(QW_USERLIST_PROGRAM, {"--serve"});
    EXPECT_EQ(listing.status, 0);
    ASSERT_TRUE(listing.out.starts_with("quillwire-userlist 1\n")) << listing.out;
    EXPECT_EQ(UserLines(listing.out.substr(listing.out.find('\n') + 1)),
              (std::vector<Listed>{{terminal.Line(), Other(0).name, ShownStart(kSessionStart)}}));

    const std::string request = Scratch() + "/request";
    std::ofstream(request, std::ios::binary)
        << EncodeRequest({Other(0).name, "hi there", "hosta/alice"});
    ChildOptions fromSsh;
    fromSsh.standardInput = request;
    const ChildResult served = Run(QW_SEND_PROGRAM, {"--serve"}, fromSsh);
    EXPECT_EQ(served.status, 0) << served.out;
    EXPECT_EQ(served.out, "quillwire-send 2\n" + SentLine(Other(0), terminal));
    EXPECT_EQ(MessageText(terminal.Received(), "", "hosta/alice"), "hi there");
}

// libsystemd is mapped only by a program that reads logind's sessions: the dynamic loader's
// own account of the files it loads (LD_DEBUG) names it then, and only then.
TEST_F(LogindTest, LibsystemdIsLoadedOnlyWhereTheSessionsAreRead) {
    struct LoadCase {
        const char* name;
        bool booted;
        bool utmpSetting;
        bool loaded;
    };
    const std::vector<LoadCase> cases = {
        {"no systemd", false, false, false},
        {"systemd, the utmp setting", true, true, false},
        {"systemd, the system's records", true, false, true},
    };
    PtyPair& terminal = TerminalOf(Other(0));
    WriteSession({"3", Other(0), terminal.Line()});
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.booted) BootedWithSystemd();
        UseRecordsFile(c.utmpSetting ? RecordsPath() : "");
        ChildOptions traced;
        traced.environment = {"LD_DEBUG=files"};
        for (const char* program : {QW_USERLIST_PROGRAM, QW_SEND_PROGRAM}) {
            SCOPED_TRACE(program);
            const ChildResult run = Run(program, {"Hi", Here() + "EVERYONE"}, traced);
            EXPECT_NE(run.err.find("file=libc.so.6"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("libsystemd.so") != std::string::npos, c.loaded) << run.err;
        }
    }
}

// What the records hold beyond the listing's columns: whether logind calls the session
// remote, and from where; a user id without an account keeps its number.
TEST_F(LogindTest, RecordsCarryWhatLogindTells) {
    BootedWithSystemd();
    uid_t unknown = 4242;
    while (getpwuid(unknown) != nullptr) ++unknown;
    WriteSession({"1", Other(0), "pts/40", "active", "192.0.2.9"});
    WriteSession({"2", Other(1), "/dev/tty3"});
    WriteSession({"3", {"gone", unknown}, "pts/41"});
    ASSERT_EQ(unsetenv(environment::kRecords), 0);

    LoginRecords records = ReadLoginRecords();
    EXPECT_EQ(records.problem, "");
    std::sort(records.logins.begin(), records.logins.end(),
              [](const LoginRecord& a, const LoginRecord& b) { return a.line < b.line; });
    ASSERT_EQ(records.logins.size(), 3u);
    const std::int64_t start = QW_LOGIND_START_TIME ? kSessionStart : 0;
    const LoginRecord& remote = records.logins[0];
    EXPECT_EQ(remote.user, Other(0).name);
    EXPECT_EQ(remote.line, "pts/40");
    EXPECT_EQ(remote.loginTime, start);
    EXPECT_TRUE(remote.remote);
    EXPECT_EQ(remote.remoteHost, "192.0.2.9");
    const LoginRecord& numbered = records.logins[1];
    EXPECT_EQ(numbered.user, std::to_string(unknown));
    EXPECT_EQ(numbered.line, "pts/41");
    EXPECT_FALSE(numbered.remote);
    const LoginRecord& local = records.logins[2];
    EXPECT_EQ(local.user, Other(1).name);
    EXPECT_EQ(local.line, "tty3");
    EXPECT_FALSE(local.remote);
    EXPECT_EQ(local.remoteHost, "");
}

// logind's sessions that cannot be listed are reported; utmp's logins are still there.
TEST_F(LogindTest, UnreadableSessionsAreReportedAndUtmpStillRead) {
    BootedWithSystemd();
    PtyPair& terminal = TerminalOf(Other(0));
    WriteSystemUtmp({{Other(0).name, terminal.Line(), kSessionStart}});
    std::ofstream("/run/systemd/sessions") << "not a directory\n";

    const ChildResult listing = UserList();
    EXPECT_EQ(listing.status, 0);
    EXPECT_EQ(listing.err, "userlist: the sessions of systemd-logind: Not a directory\n");
    EXPECT_EQ(
        UserLines(listing.out),
        (std::vector<Listed>{{terminal.Line(), Other(0).name, FormatLoginTime(kSessionStart)}}));
    const ChildResult sent = Send({"Hello", Here() + Other(0).name});
    EXPECT_EQ(sent.out, SentLine(Other(0), terminal));
    EXPECT_EQ(sent.err, "SEND: the sessions of systemd-logind: Not a directory\n");
}

}  // namespace
}  // namespace qw::test
