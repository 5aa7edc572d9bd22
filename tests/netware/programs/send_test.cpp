// SEND run as a child process against real pseudo-terminals described in a records file.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/netware/stand_in_fixture.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

class SendTest : public StandInTest {
  protected:
    // The target argument for this host, written in capitals as a user might.
    static std::string Here(const std::string& name) {
        std::string server = ShortHost();
        for (char& c : server) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return server + "/" + name;
    }
    static std::string SentLine(const std::string& user, const PtyPair& terminal) {
        return "Message sent to " + user + " on " + terminal.Line() + "\n";
    }
    // Report lines in a steady order, whatever order the terminals' numbers give.
    static std::vector<std::string> SortedLines(const std::string& report) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = report.find('\n', start)) != std::string::npos;
             start = end + 1) {
            lines.push_back(report.substr(start, end + 1 - start));
        }
        if (start < report.size()) lines.push_back(report.substr(start));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    static std::string NotSentLine(const std::string& user, const std::string& line,
                                   const std::string& why) {
        return "Message not sent to " + user + " on " + line + ": " + why + "\n";
    }
};

struct TextCase {
    const char* label;
    std::string message;  // as the program passes it: code page 437
    std::string shown;    // what the terminal gets, UTF-8
};

TEST_F(SendTest, MessageArrivesAsOneCleanLine) {
    const std::vector<TextCase> cases = {
        {"plain", "Hello there", "Hello there"},
        {"255 stands for a blank",
         "Lunch\xFF"
         "at\xFF"
         "noon",
         "Lunch at noon"},
        {"code page 437 letters and frames",
         "Caf\x82 \x9C"
         "5 \xC4\xB3",
         "Café £5 ─│"},
        {"escape sequences vanish whole",
         "\x1b[2J\x1b]0;owned\x07Hi\x1b[1;31m there\x1b(B\x1bP+q\x1b\\!\x1b[?1049h", "Hi there!"},
        {"control characters", "a\bb\rc\nd\te\x01\x7f", "ab c d e⌂"},
        {"a direction override given as UTF-8 stays inert",
         "abc\xE2\x80\xAE"
         "def",
         "abcΓÇ«def"},
        {"a leading dash is text, not an option", "-n hello", "-n hello"},
    };
    PtyPair& terminal = NewTerminal();
    terminal.SetUtf8(true);
    DescribeLogins({{Me().name, terminal.Line()}});
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ChildResult result = Send({c.message, Here(Me().name)});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, SentLine(Me().name, terminal));
        EXPECT_EQ(MessageText(terminal.Received()), c.shown);
    }
}

// Each terminal gets the text in what its own line reads: UTF-8 whole where the line has
// IUTF8, else ASCII (the terminal's character set is unknown there), ASCII where the setting
// says so; the setting never widens what a line reads.
TEST_F(SendTest, EachTerminalGetsWhatItsLineReads) {
    PtyPair& utf8 = NewTerminal();
    PtyPair& eightBit = NewTerminal();
    utf8.SetUtf8(true);
    DescribeLogins({{Me().name, utf8.Line()}, {Me().name, eightBit.Line()}});
    // "Straße Übung Ärger café ½ ─│" as the program passes it, in code page 437.
    const std::string typed =
        "Stra\xE1"
        "e\xFF\x9A"
        "bung\xFF\x8E"
        "rger\xFF"
        "caf\x82\xFF\xAB\xFF\xC4\xB3";
    struct SettingCase {
        const char* setting;  // QUILLWIRE_TTY_CHARSET, "" for none
        std::string onUtf8, onEightBit;
    };
    const std::vector<SettingCase> cases = {
        {"", "Straße Übung Ärger café ½ ─│", "Strasse Ubung Arger cafe 1/2 -|"},
        {"UTF-8", "Straße Übung Ärger café ½ ─│", "Strasse Ubung Arger cafe 1/2 -|"},
        {"ASCII", "Strasse Ubung Arger cafe 1/2 -|", "Strasse Ubung Arger cafe 1/2 -|"},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(std::string("QUILLWIRE_TTY_CHARSET=") + c.setting);
        ChildOptions options;
        if (*c.setting != '\0') {
            options.environment = {std::string("QUILLWIRE_TTY_CHARSET=") + c.setting};
        }
        const ChildResult result = Send({typed, Here(Me().name)}, options);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(MessageText(utf8.Received()), c.onUtf8);
        EXPECT_EQ(MessageText(eightBit.Received()), c.onEightBit);
    }
}

// Blanks inside the message arrive as typed; those at either end go.
TEST_F(SendTest, BlanksInsideArriveAsTyped) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    const ChildResult result =
        Send({"\xFF\xFF"
              "Total:\xFF\xFF\xFF"
              "12\xFF 5\xFF\xFF",
              Here(Me().name)});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(MessageText(terminal.Received()), "Total:   12  5");
}

TEST_F(SendTest, ReachesEveryTerminalOfTheNamedUserOnly) {
    PtyPair& first = NewTerminal();
    PtyPair& second = NewTerminal();
    PtyPair& elsewhere = NewTerminal();
    DescribeLogins(
        {{Me().name, first.Line()}, {"someone", elsewhere.Line()}, {Me().name, second.Line()}});
    const ChildResult result = Send({"Staff meeting", Here(Me().name)});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(SortedLines(result.out),
              SortedLines(SentLine(Me().name, first) + SentLine(Me().name, second)));
    EXPECT_EQ(MessageText(first.Received()), "Staff meeting");
    EXPECT_EQ(MessageText(second.Received()), "Staff meeting");
    EXPECT_EQ(elsewhere.Received(), "");
}

TEST_F(SendTest, EveryoneReachesAllLoggedIn) {
    PtyPair& first = NewTerminal();
    PtyPair& second = NewTerminal();
    std::vector<TestLogin> logins = {{Me().name, first.Line()}, {Me().name, second.Line()}};
    PtyPair* other = nullptr;
    if (CanGiveAwayTerminals()) {  // another account's terminal as well
        other = &NewTerminal();
        other->GiveTo(SomeoneElse()->uid);
        logins.push_back({SomeoneElse()->name, other->Line()});
    }
    DescribeLogins(logins);
    const ChildResult result = Send({"Fire drill", Here("EVERYONE")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(MessageText(first.Received()), "Fire drill");
    EXPECT_EQ(MessageText(second.Received()), "Fire drill");
    if (other != nullptr) {
        EXPECT_EQ(MessageText(other->Received()), "Fire drill");
        EXPECT_NE(result.out.find(SentLine(SomeoneElse()->name, *other)), std::string::npos);
    }
}

struct LoginEveryoneCase {
    std::string name;
    std::vector<std::string> recipients;  // one SEND each, "" for the caller
    std::size_t copiesForTheCaller;
};

void PrintTo(const LoginEveryoneCase& c, std::ostream* os) {
    PrintCase(c, os);
}

class LoginEveryone : public SendTest, public ::testing::WithParamInterface<LoginEveryoneCase> {};

// The group is EVERYONE exactly: "everyone" is a login of that name, whom only a message for
// it reaches, alone or beside another recipient.
TEST_P(LoginEveryone, IsAddressedAlone) {
    const LoginEveryoneCase& c = GetParam();
    PtyPair& mine = NewTerminal();
    DescribeLogins({{Me().name, mine.Line()}});
    for (const std::string& recipient : c.recipients) {
        const std::string name = recipient.empty() ? Me().name : recipient;
        const ChildResult result = Send({"Lunch", Here(name)});
        if (recipient.empty()) continue;
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.starts_with("User " + name + " is not logged in on ")) << result.err;
    }
    std::string received = mine.Received();
    std::size_t copies = 0;
    for (std::size_t at = 0; (at = received.find("Lunch", at)) != std::string::npos; ++at) ++copies;
    EXPECT_EQ(copies, c.copiesForTheCaller) << ::testing::PrintToString(received);
}

INSTANTIATE_TEST_SUITE_P(Recipients, LoginEveryone,
                         ::testing::Values(LoginEveryoneCase{"Alone", {"everyone"}, 0},
                                           LoginEveryoneCase{"InAnotherCase", {"Everyone"}, 0},
                                           LoginEveryoneCase{"BesideAnother", {"everyone", ""}, 1}),
                         CaseName{});

// The clock as a zone tells it: "" for the host's own (TZ unset).
std::string ClockIn(const std::string& zone, std::time_t when) {
    const char* own = std::getenv("TZ");
    const std::optional<std::string> saved = own ? std::optional<std::string>(own) : std::nullopt;
    if (zone.empty()) {
        unsetenv("TZ");
    } else {
        setenv("TZ", zone.c_str(), 1);
    }
    tzset();
    std::tm local{};
    char text[8] = {};
    localtime_r(&when, &local);
    std::strftime(text, sizeof text, "%H:%M", &local);
    if (saved) {
        setenv("TZ", saved->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    return text;
}

struct ZoneCase {
    std::string name;
    bool installedSetgid;
    std::string zoneShown;  // "" for the host's own
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
    PrintCase(c, os);
}

class HeaderZone : public SendTest, public ::testing::WithParamInterface<ZoneCase> {};

// A zone of the sender's own making (a minute offset no host has) shows in the header only
// where the sender alone reads it: the SEND that writes to others tells the host's time.
TEST_P(HeaderZone, IsTheHostsOwnForOthers) {
    const ZoneCase& c = GetParam();
    std::string program = QW_SEND_PROGRAM;
    if (c.installedSetgid) {
        if (geteuid() != 0) GTEST_SKIP() << "installing a setgid copy needs root";
        program = InstallSetgidSend();
        if (program.empty()) GTEST_SKIP() << "the scratch directory ignores the set-group-ID bit";
    }
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    ChildOptions options;
    // Put first, the sender's TZ is the one the program finds.
    options.environment = {"QUILLWIRE_CHARSET=CP437", "TZ=XYZ+7:13"};
    options.controllingTerminal = terminal.Path();
    const std::time_t before = std::time(nullptr);
    const ChildResult result = Run(program, {"Hi", Here(Me().name)}, options);
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    const std::string received = terminal.Received();
    const std::size_t at = received.find(" at ");
    ASSERT_NE(at, std::string::npos) << received;
    const std::string clock = received.substr(at + 4, 5);
    EXPECT_TRUE(clock == ClockIn(c.zoneShown, before) || clock == ClockIn(c.zoneShown, after))
        << clock << " is not " << ClockIn(c.zoneShown, before) << " in \"" << c.zoneShown << "\"";
}

INSTANTIATE_TEST_SUITE_P(Installs, HeaderZone,
                         ::testing::Values(ZoneCase{"RunByTheSender", false, "XYZ+7:13"},
                                           ZoneCase{"InstalledSetgid", true, ""}),
                         CaseName{});

// Many terminals, some named twice in the records, and names without an account: every
// device gets the message once and each missing account is reported once per record.
TEST_F(SendTest, EveryoneOnManyTerminalsGivesEachDeviceExactlyOneCopy) {
    constexpr int kTerminals = 12;
    std::vector<PtyPair*> terminals;
    std::vector<TestLogin> logins;
    for (int i = 0; i < kTerminals; ++i) {
        terminals.push_back(&NewTerminal());
        logins.push_back({Me().name, terminals.back()->Line()});
        if (i % 3 == 0) logins.push_back({Me().name, "/dev/" + terminals.back()->Line()});
    }
    for (const char* missing : {"qw-none-a", "qw-none-b", "qw-none-c"}) {
        logins.push_back({missing, terminals.front()->Line()});
    }
    DescribeLogins(logins);
    const ChildResult result = Send({"Roll call", Here("EVERYONE")});
    EXPECT_EQ(result.status, 0) << result.err;
    for (PtyPair* terminal : terminals) {
        const std::string received = terminal->Received();
        EXPECT_EQ(MessageText(received), "Roll call") << terminal->Line();
        EXPECT_EQ(received.find("Roll call", received.find("Roll call") + 1), std::string::npos)
            << terminal->Line() << " got the message twice";
    }
    for (const char* missing : {"qw-none-a", "qw-none-b", "qw-none-c"}) {
        const std::string line = NotSentLine(missing, terminals.front()->Line(), "no such account");
        EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
    }
}

// A terminal that refuses messages is skipped and reported; only the real root may write to
// it, as write and wall let root do (the run as an ordinary user below shows the refusal
// when the suite runs as root).
TEST_F(SendTest, RefusingTerminalIsSkippedAndReportedUnlessRootSends) {
    PtyPair& refusing = NewTerminal();
    PtyPair& open = NewTerminal();
    refusing.AllowMessages(false);
    DescribeLogins({{Me().name, refusing.Line()}, {Me().name, open.Line()}});
    const ChildResult result = Send({"Hello", Here(Me().name)});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(MessageText(open.Received()), "Hello");
    if (getuid() == 0) {
        EXPECT_EQ(SortedLines(result.out),
                  SortedLines(SentLine(Me().name, refusing) + SentLine(Me().name, open)));
        EXPECT_EQ(MessageText(refusing.Received()), "Hello");
    } else {
        EXPECT_EQ(result.out, SentLine(Me().name, open));
        EXPECT_EQ(result.err, NotSentLine(Me().name, refusing.Line(), "messages refused"));
        EXPECT_EQ(refusing.Received(), "");
    }
}

// Without the tty group another user's terminal cannot be opened; the line says how to
// mend that, for that terminal only.
TEST_F(SendTest, AnotherUsersTerminalWithoutTheTtyGroupSaysHowToMendIt) {
    const char* const kSetpriv = "/usr/bin/setpriv";
    const passwd* daemon = getpwnam("daemon");
    const uid_t sender = daemon != nullptr ? daemon->pw_uid : 0;
    const gid_t senderGroup = daemon != nullptr ? daemon->pw_gid : 0;
    if (!CanGiveAwayTerminals() || sender == 0 || sender == SomeoneElse()->uid ||
        access(kSetpriv, X_OK) != 0) {
        GTEST_SKIP() << "needs root, setpriv and the accounts daemon and nobody";
    }
    PtyPair& theirs = NewTerminal();
    theirs.GiveTo(SomeoneElse()->uid);
    PtyPair& refusing = NewTerminal();
    refusing.GiveTo(SomeoneElse()->uid);
    refusing.AllowMessages(false);
    DescribeLogins({{SomeoneElse()->name, theirs.Line()}, {SomeoneElse()->name, refusing.Line()}});
    // The sender must be able to read the records.
    const std::filesystem::path records = RecordsPath();
    std::filesystem::permissions(records.parent_path(), std::filesystem::perms(0755));
    std::filesystem::permissions(records, std::filesystem::perms(0644));
    const std::string id = std::to_string(sender);
    const ChildResult result =
        Run(kSetpriv, {"--reuid=" + id, "--regid=" + std::to_string(senderGroup), "--clear-groups",
                       QW_SEND_PROGRAM, "Hello", Here(SomeoneElse()->name)});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(SortedLines(result.err),
              SortedLines(NotSentLine(SomeoneElse()->name, theirs.Line(),
                                      "other users' terminals need the tty group; install "
                                      "SEND setgid tty, see SEND(1)") +
                          NotSentLine(SomeoneElse()->name, refusing.Line(), "messages refused")));
    EXPECT_EQ(theirs.Received(), "");
}

struct UndeliveredCase {
    const char* label;
    std::vector<TestLogin> logins;  // "@" as a line stands for the test's terminal
    std::string target;             // after the server and "/"; "" for the test's own name
    std::string report;             // standard error; "@" again the terminal's line
    bool messagesAllowed = true;
};

std::string WithLine(std::string text, const std::string& line) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, line);
        at += line.size();
    }
    return text;
}

TEST_F(SendTest, NothingReachedMeansNothingWrittenAndFailure) {
    const std::string me = Me().name;
    const std::string other = SomeoneElse() ? SomeoneElse()->name : "nobody";
    const std::vector<UndeliveredCase> cases = {
        {"terminal refusing messages",
         {{me, "@"}},
         "",
         "Message not sent to " + me + " on @: messages refused\n",
         false},
        {"records naming a terminal of someone else",
         {{other, "@"}},
         other,
         "Message not sent to " + other + " on @: terminal belongs to someone else\n"},
        {"a user nobody is logged in as",
         {{me, "@"}},
         "nosuchuser",
         "User nosuchuser is not logged in on " + ShortHost() + "\n"},
        {"a logged-in name without an account",
         {{"ghost-user", "@"}},
         "ghost-user",
         "Message not sent to ghost-user on @: no such account\n"},
        {"a directory",
         {{me, "shm"}},
         "",
         "Message not sent to " + me + " on shm: not a terminal\n"},
        {"a symbolic link as the device",
         {{me, "stdout"}},
         "",
         "Message not sent to " + me + " on stdout: not a terminal\n"},
        {"a symbolic link on the way",
         {{me, "fd/1"}},
         "",
         "Message not sent to " + me + " on fd/1: not a terminal\n"},
        {"the opener's own terminal",
         {{"root", "tty"}},
         "root",
         "Message not sent to root on tty: not a terminal\n"},
        {"a way out of /dev",
         {{me, "pts/../../etc/passwd"}},
         "",
         "Message not sent to " + me + " on pts/../../etc/passwd: not a terminal name\n"},
        {"nobody logged in at all", {}, "EVERYONE", "Nobody is logged in on " + ShortHost() + "\n"},
    };
    for (const UndeliveredCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.messagesAllowed && getuid() == 0) continue;  // root writes through a refusal
        PtyPair& terminal = NewTerminal();
        terminal.AllowMessages(c.messagesAllowed);
        std::vector<TestLogin> logins = c.logins;
        for (TestLogin& login : logins) login.line = WithLine(login.line, terminal.Line());
        DescribeLogins(logins);
        const std::string target = ShortHost() + "/" + (c.target.empty() ? me : c.target);
        const ChildResult result = Send({"Hello", target});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, WithLine(c.report, terminal.Line()));
        EXPECT_EQ(terminal.Received(), "");
    }
}

// Other hosts are reached through ssh (tests/hosts); with that turned off they are not
// attached, and a server named as this host's is this host.
TEST_F(SendTest, AnotherServerIsNotAttachedWithoutSshUnlessNamedAsThisHost) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    ChildOptions noSsh;
    noSsh.environment = {"QUILLWIRE_SSH=none"};
    const ChildResult refused = Send({"Hello", "MARS/EVERYONE"}, noSsh);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Server MARS is not attached\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(terminal.Received(), "");

    ChildOptions named = noSsh;
    named.environment.push_back("QUILLWIRE_LOCAL_SERVERS=venus, mars");
    const ChildResult here = Send({"Hello", "MARS/EVERYONE"}, named);
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_EQ(here.out, SentLine(Me().name, terminal));
    EXPECT_EQ(MessageText(terminal.Received()), "Hello");

    // This host by any of its names, with no setting.
    for (const std::string& server :
         {std::string("localhost"), std::string("LocalHost"), std::string("127.0.0.1"),
          std::string("::1"), ShortHost(), CanonicalHost()}) {
        SCOPED_TRACE(server);
        const ChildResult local = Send({"Hello", server + "/EVERYONE"}, noSsh);
        EXPECT_EQ(local.status, 0) << local.err;
        EXPECT_EQ(MessageText(terminal.Received()), "Hello");
    }
}

// The other host shows the reply address whole; one it could not is refused here in one
// line, before ssh runs. A host name beyond ASCII, set in a UTS namespace of the test's own.
TEST_F(SendTest, AReplyAddressTheOtherHostCouldNotShowWholeIsNotSent) {
    const char* const kUnshare = "/usr/bin/unshare";
    if (geteuid() != 0 || access(kUnshare, X_OK) != 0) {
        GTEST_SKIP() << "needs root and unshare for a host name of the test's own";
    }
    const std::string ran = Scratch() + "/ssh-ran";
    const std::string ssh = Scratch() + "/ssh";
    {
        std::ofstream script(ssh);
        script << "#!/bin/sh\ntouch '" << ran << "'\n";
    }
    std::filesystem::permissions(ssh, std::filesystem::perms(0755));
    ChildOptions options;
    options.environment = {"QUILLWIRE_SSH=" + ssh};
    const ChildResult result =
        Run(kUnshare,
            {"--uts", "/bin/sh", "-c",
             "printf 'h\\303\\251st' > /proc/sys/kernel/hostname && exec \"$0\" hi hostx/bob",
             QW_SEND_PROGRAM},
            options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Message not sent to bob on hostx: the reply address h??st/" + Me().name +
                              " cannot be sent whole (at most 320 characters of printable ASCII, "
                              "without blanks)\n");
    EXPECT_FALSE(std::filesystem::exists(ran)) << "ssh was run";
}

TEST_F(SendTest, BadArgumentsGetTheUsageLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"Hello"},
        {"Hello", Here("EVERYONE"), "extra"},
        {"Hello", "no-slash"},
        {"Hello", ShortHost() + "/"},
        {"Hello", "/EVERYONE"},
    };
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    for (const auto& arguments : cases) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ChildResult result = Send(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "usage: SEND MESSAGE SERVER/NAME\n");
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(terminal.Received(), "");
}

TEST_F(SendTest, EmptyAfterCleaningIsNotSent) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    const ChildResult result = Send({"\x1b[2J\x07", Here(Me().name)});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "SEND: the message is empty; nothing sent\n");
    EXPECT_EQ(terminal.Received(), "");
}

TEST_F(SendTest, LongMessageIsCutAndSaidSo) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    const ChildResult result = Send({std::string(200, 'x'), Here(Me().name)});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "SEND: message cut to 160 characters\n");
    // A word wider than a row is cut where the row ends: 80 columns, the last left empty, less
    // the indent.
    const std::string row(77, 'x');
    EXPECT_EQ(MessageText(terminal.Received()), row + "\n" + row + "\n" + std::string(6, 'x'));
}

TEST_F(SendTest, HeaderNamesTheSendersTerminal) {
    PtyPair& recipient = NewTerminal();
    PtyPair& sender = NewTerminal();
    DescribeLogins({{Me().name, recipient.Line()}, {"someone", sender.Line()}});
    struct HowSeated {
        const char* label;
        ChildOptions options;
    };
    ChildOptions onStandardInput;
    onStandardInput.standardInput = sender.Path();
    ChildOptions onlyControlling;
    onlyControlling.controllingTerminal = sender.Path();
    const std::vector<HowSeated> cases = {
        {"standard input is the terminal", onStandardInput},
        {"only the controlling terminal, as when the program runs SEND", onlyControlling},
    };
    for (const HowSeated& c : cases) {
        SCOPED_TRACE(c.label);
        const ChildResult result = Send({"Hi", Here(Me().name)}, c.options);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(MessageText(recipient.Received(), sender.Line()), "Hi");
    }
}

}  // namespace
}  // namespace qw::test
