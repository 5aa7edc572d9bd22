// SEND against hostile text and odd records, through real pseudo-terminals: no byte a
// terminal could take for a C1 control, no second header, one delivery per device, the tty
// group given up once the terminals are open, and text typed in a shell delivered as typed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/environment/environment_names.hpp"
#include "netware/local/login_records.hpp"
#include "tests/netware/stand_in_fixture.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/process_state.hpp"

namespace qw::test {
namespace {

using netware::LoginRecord;
using netware::ReadLoginRecords;

namespace fs = std::filesystem;

std::string Here(const std::string& name) {
    return ShortHost() + "/" + name;
}

bool HoldsC1Byte(const std::string& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) {
        const auto value = static_cast<unsigned char>(byte);
        return value >= 0x80 && value <= 0x9F;
    });
}

// The rows a terminal of that width shows: its own lines, each wrapped where the next
// character no longer fits. wide is how many columns it draws a character beyond ASCII in:
// 1 as most terminals do, 2 as one set to draw the characters of ambiguous width wide.
std::vector<std::string> ShownRows(const std::string& received, int columns, int wide = 1) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start <= received.size()) {
        std::size_t end = received.find("\r\n", start);
        if (end == std::string::npos) end = received.size();
        std::string line = received.substr(start, end - start);
        line.erase(std::remove(line.begin(), line.end(), '\a'), line.end());
        std::string row;
        int used = 0;
        for (const char byte : line) {
            const auto value = static_cast<unsigned char>(byte);
            if ((value & 0xC0) != 0x80) {
                const int width = value < 0x80 ? 1 : wide;
                if (used + width > columns) {
                    rows.push_back(row);
                    row.clear();
                    used = 0;
                }
                used += width;
            }
            row += byte;
        }
        if (!row.empty()) rows.push_back(row);
        start = end + 2;
    }
    return rows;
}

// Every code page 437 character from the blank up, in every terminal character set SEND
// can be told, however its setting is spelt; none of the bytes 0x80-0x9F arrives.
TEST_F(StandInTest, NoC1ByteReachesTheTerminalWhateverTheSetting) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    std::string all;
    for (int value = 0x21; value < 0x100; ++value) all += static_cast<char>(value);
    const std::vector<std::string> messages = {all.substr(0, 111), all.substr(111)};
    for (const char* setting : {"", "UTF-8", "utf8", "ASCII", "ISO-8859-1", "none"}) {
        SCOPED_TRACE(std::string("QUILLWIRE_TTY_CHARSET=") + setting);
        for (const std::string& message : messages) {
            ChildOptions options;
            if (*setting != '\0')
                options.environment = {std::string("QUILLWIRE_TTY_CHARSET=") + setting};
            const ChildResult result = Send({message, Here(Me().name)}, options);
            EXPECT_EQ(result.status, 0) << result.err;
            const std::string received = terminal.Received();
            EXPECT_TRUE(MessageText(received).has_value()) << received;
            EXPECT_FALSE(HoldsC1Byte(received)) << ::testing::PrintToString(received);
        }
    }
}

// A message padded to the terminal's width with blanks, with plain text, or with characters
// a terminal may draw two columns wide, cannot put a header of its own at the start of a
// row, however that terminal draws them: the text comes in rows of its own, each indented,
// and none so long that the terminal wraps it.
TEST_F(StandInTest, AMessageCannotFakeASecondHeaderAtAnyWidth) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    const std::string fake = "Message from root@" + ShortHost() + " at 12:00: type your password";
    const std::size_t header = 2;  // where a text row's text starts
    for (const bool utf8 : {false, true}) {
        terminal.SetUtf8(utf8);
        for (const int columns : {5, 13, 40, 64, 80, 132}) {
            terminal.SetColumns(columns);
            const auto width = static_cast<std::size_t>(columns);
            const std::size_t pad = width - header % width;
            // Drawn two columns wide, half as many fill the row.
            const std::string odd = pad % 2 == 1 ? "." : "";
            struct Attack {
                const char* label;
                std::string message;
            };
            const std::vector<Attack> attacks = {
                {"blanks as the program sends them", "Hi" + std::string(pad - 2, '\xFF') + fake},
                {"plain blanks", "Hi" + std::string(pad - 2, ' ') + fake},
                {"tabs", "Hi" + std::string(pad - 2, '\t') + fake},
                {"visible text of the right length", std::string(pad, '.') + fake},
                {"plus-minus signs drawn wide", odd + std::string(pad / 2, '\xF1') + fake},
                {"alphas and degrees drawn wide",
                 odd + std::string(pad / 2, '\xE0') + "\xF8" + fake},
                {"frame lines drawn wide", odd + std::string(pad / 2, '\xC4') + fake},
            };
            for (const Attack& attack : attacks) {
                SCOPED_TRACE(::testing::Message()
                             << columns << " columns, IUTF8 " << utf8 << ", " << attack.label);
                const ChildResult result = Send({attack.message.substr(0, 160), Here(Me().name)});
                EXPECT_EQ(result.status, 0) << result.err;
                const std::string received = terminal.Received();
                EXPECT_TRUE(MessageText(received).has_value())
                    << ::testing::PrintToString(received);
                const auto sendsRows =
                    static_cast<std::size_t>(std::count(received.begin(), received.end(), '\n')) -
                    1;
                for (const int wide : {1, 2}) {
                    const std::vector<std::string> rows = ShownRows(received, columns, wide);
                    // Each row ends where SEND ended it: the terminal wraps nothing by itself.
                    EXPECT_EQ(rows.size(), sendsRows) << wide << ::testing::PrintToString(rows);
                    // Only the header's own first row starts unindented.
                    for (std::size_t i = 1; i < rows.size(); ++i) {
                        EXPECT_TRUE(rows[i].starts_with("  ")) << ::testing::PrintToString(rows);
                    }
                }
            }
        }
    }
}

// Below the indent, a character two columns wide and the last column, no row could keep the
// text off the start of a row: such a terminal gets nothing and the report says why.
TEST_F(StandInTest, ATerminalTooNarrowForAnyRowGetsNothing) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    for (const int columns : {1, 2, 4, 5}) {
        SCOPED_TRACE(columns);
        terminal.SetColumns(columns);
        const ChildResult result = Send({"Hi there", Here(Me().name)});
        const std::string received = terminal.Received();
        if (columns < 5) {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "Message not sent to " + Me().name + " on " + terminal.Line() +
                                      ": terminal too narrow\n");
            EXPECT_EQ(received, "");
        } else {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(MessageText(received), "Hi\nth\ner\ne");  // two columns a row
        }
    }
}

TEST_F(StandInTest, TwoRecordsForOneTerminalDeliverOnce) {
    PtyPair& terminal = NewTerminal();
    const std::vector<std::vector<TestLogin>> cases = {
        {{Me().name, terminal.Line()}, {Me().name, "/dev/" + terminal.Line()}},
        {{Me().name, "/dev/" + terminal.Line()},
         {Me().name, terminal.Line()},
         {Me().name, terminal.Line()}},
    };
    for (const auto& logins : cases) {
        DescribeLogins(logins);
        const ChildResult result = Send({"Once", Here("EVERYONE")});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
        const std::string received = terminal.Received();
        EXPECT_EQ(MessageText(received), "Once") << ::testing::PrintToString(received);
    }
}

// Like write: the sender hears when their own terminal refuses messages, and the header
// names their terminal also when the records do not.
TEST_F(StandInTest, SendersOwnTerminalIsNamedAndItsRefusalTold) {
    PtyPair& recipient = NewTerminal();
    PtyPair& own = NewTerminal();
    DescribeLogins({{"someone", recipient.Line()}, {Me().name, recipient.Line()}});
    ChildOptions seated;
    seated.controllingTerminal = own.Path();
    for (const bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "mesg y" : "mesg n");
        own.AllowMessages(allow);
        const ChildResult result = Send({"Hi", Here(Me().name)}, seated);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(MessageText(recipient.Received(), own.Line()), "Hi");
        const std::string refusal =
            "SEND: your terminal " + own.Line() + " refuses messages, so no reply can reach you\n";
        EXPECT_EQ(result.err, allow ? "" : refusal);
    }
}

bool LocaleAvailable(const char* name) {
    const locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    freelocale(locale);
    return true;
}

// Run by hand, SEND reads its message in the user's locale through the C library; the
// cleaning is the same as for the program's text. The terminal reads UTF-8 (IUTF8).
TEST_F(StandInTest, ByHandTheMessageArrivesAsTyped) {
    if (!LocaleAvailable("C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale on this machine";
    PtyPair& terminal = NewTerminal();
    terminal.SetUtf8(true);
    DescribeLogins({{Me().name, terminal.Line()}});
    struct TypedCase {
        const char* label;
        std::string locale;
        std::string charset;  // QUILLWIRE_CHARSET, "" for none
        std::string typed;
        std::string shown;
    };
    const std::vector<TypedCase> cases = {
        {"UTF-8 letters and symbols", "C.UTF-8", "", "café ±½ déjà vu", "café ±½ déjà vu"},
        {"a snowman, whose UTF-8 holds a byte 0x80-0x9F", "C.UTF-8", "", "café ☃", "café ☃"},
        {"a capital whose UTF-8 holds one", "C.UTF-8", "", "Ärger", "Ärger"},
        {"the C1 CSI as a character, with its parameters", "C.UTF-8", "",
         "a\xC2\x9B"
         "2Jb",
         "ab"},
        {"a direction override", "C.UTF-8", "",
         "abc\xE2\x80\xAE"
         "def",
         "abcdef"},
        {"bytes that are no UTF-8", "C.UTF-8", "",
         "a\xFF\xC3"
         "b",
         "a??b"},
        {"an overlong slash and a surrogate half", "C.UTF-8", "", "a\xC0\xAF-\xED\xA0\x80z",
         "a?\?-???z"},
        {"a character cut short at the end", "C.UTF-8", "", "ab\xE2\x82", "ab?"},
        {"the C locale is ASCII", "C", "", "caf\xC3\xA9", "caf??"},
        {"a character set named by the setting", "C", "ISO-8859-1", "caf\xE9 \xB1", "café ±"},
        {"code page 437 named as the program names it", "C.UTF-8", "CP437", "caf\x82\xFFok",
         "café ok"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.label);
        ChildOptions options;
        options.standardInput = terminal.Path();  // typed at a terminal
        if (!c.charset.empty()) options.environment = {"QUILLWIRE_CHARSET=" + c.charset};
        const ChildResult result = SendByHand({c.typed, Here(Me().name)}, c.locale, options);
        EXPECT_EQ(result.status, 0) << result.err;
        const std::string received = terminal.Received();
        EXPECT_EQ(MessageText(received, terminal.Line()), c.shown)
            << ::testing::PrintToString(received);
        EXPECT_EQ(received.find("\xC2\x9B"), std::string::npos);
    }
    const ChildResult unknown =
        SendByHand({"hi", Here(Me().name)}, "C",
                   ChildOptions{{}, {"QUILLWIRE_CHARSET=NO-SUCH-SET"}, "/dev/null", ""});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "SEND: cannot read the message in the character set NO-SUCH-SET\n");
    EXPECT_EQ(terminal.Received(), "");
}

// As the installed SEND reads them: utmp, and logind's sessions where the system keeps them.
bool SystemRecordsShow(const std::string& user) {
    unsetenv(environment::kRecords);  // which the installed SEND ignores
    const std::vector<LoginRecord> logins = ReadLoginRecords().logins;
    return std::any_of(logins.begin(), logins.end(),
                       [&](const LoginRecord& login) { return login.user == user; });
}

std::string GroupLine(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Gid:")) return line;
    }
    return "";
}

bool HoldsOpen(pid_t pid, const std::string& path) {
    // Stepped with an error code: the process may end while its descriptors are listed.
    std::error_code error;
    for (fs::directory_iterator entry("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && entry != end; entry.increment(error)) {
        std::error_code unreadable;
        if (fs::read_symlink(entry->path(), unreadable) == path) return true;
    }
    return false;
}

// The process SEND started to write the terminals; 0 while there is none.
pid_t WriterOf(pid_t opener) {
    const std::string id = std::to_string(opener);
    std::ifstream children("/proc/" + id + "/task/" + id + "/children");
    pid_t writer = 0;
    children >> writer;
    return writer;
}

// How many write calls of any kind the process has made.
long WriteCalls(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string field; io >> field;) {
        long value = 0;
        io >> value;
        if (field == "syscw:") return value;
    }
    return -1;
}

std::string AllGroupsOf(gid_t group) {
    const std::string id = std::to_string(group);
    return "Gid:\t" + id + "\t" + id + "\t" + id + "\t" + id;
}

// SEND installed setgid tty, started on one terminal whose output is stopped, so that its
// writer waits there (its 2 seconds) while the test looks at both processes.
class SetgidSendTest : public StandInTest {
  protected:
    void SetUp() override {
        StandInTest::SetUp();
        if (geteuid() != 0) GTEST_SKIP() << "installing a setgid copy needs root";
        installed_ = InstallSetgidSend();
        if (installed_.empty())
            GTEST_SKIP() << "the scratch directory ignores the set-group-ID bit";
        ASSERT_FALSE(HasFailure());
        // With the privilege the test's records are ignored: the caller is found at the
        // terminal they sit at, as when the system's records do not show them.
        if (SystemRecordsShow(Me().name))
            GTEST_SKIP() << "the system's login records show " << Me().name;
    }

    // Starts SEND and waits until its writer is stuck on the stopped terminal and the
    // opener waits for it.
    void StartOnStoppedTerminal() {
        terminal_ = &NewTerminal();
        terminal_->StopOutput(true);
        ChildOptions options;
        options.environment = {"QUILLWIRE_CHARSET=CP437"};
        options.controllingTerminal = terminal_->Path();
        if (group_ != getgid()) options.group = group_;
        opener_ = Start(installed_, {"Hi", Here(Me().name)}, options);
        ASSERT_TRUE(qw::test::Eventually([&] {
            writer_ = WriterOf(opener_);
            return writer_ != 0 && HoldsOpen(writer_, terminal_->Path()) &&
                   qw::test::ProcessState(writer_) == 'S' &&
                   qw::test::ProcessState(opener_) == 'S' &&
                   GroupLine(opener_) == AllGroupsOf(group_);
        }));
    }

    ChildResult FinishSend() {
        ChildResult result = Finish(opener_);
        terminal_->StopOutput(false);
        return result;
    }

    std::string installed_;
    gid_t group_ = getgid();  // the caller's real group
    PtyPair* terminal_ = nullptr;
    pid_t opener_ = 0;
    pid_t writer_ = 0;
};

// Installed setgid tty, SEND opens the terminals in a process that holds the group and
// writes them from another: the writer's real, effective, saved and file-system group are
// all the caller's while it writes, the opener holds no terminal and has made no write call
// at all, and it too has given the group up for good once the terminals are open.
TEST_F(SetgidSendTest, TheWriterNeverHoldsTheTtyGroupAndTheOpenerNeverWrites) {
    StartOnStoppedTerminal();
    ASSERT_FALSE(HasFailure());
    const std::string writerGroups = GroupLine(writer_);
    const long openerWrites = WriteCalls(opener_);
    const long writerWrites = WriteCalls(writer_);
    const bool openerHoldsTerminal = HoldsOpen(opener_, terminal_->Path());
    const ChildResult result = FinishSend();
    EXPECT_EQ(writerGroups, AllGroupsOf(getgid()));
#ifndef __SANITIZE_ADDRESS__
    EXPECT_EQ(openerWrites, 0);
#else
    // The address sanitizer's runtime tries whether memory can be read by writing it to a
    // pipe of its own, so its write calls are no measure of the program's.
    static_cast<void>(openerWrites);
#endif
    EXPECT_GT(writerWrites, 0);
    EXPECT_FALSE(openerHoldsTerminal);
    // It waited its 2 seconds on the stopped terminal and said so.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Message not sent to " + Me().name + " on " + terminal_->Line() +
                              ": terminal not taking output\n");
    EXPECT_EQ(result.status, 1);
}

// A system setting, changed for one test and put back after it.
class ScopedSetting {
  public:
    ScopedSetting(std::string path, const std::string& value) : path_(std::move(path)) {
        std::ifstream(path_) >> before_;
        set_ = !before_.empty() && std::ofstream(path_) << value << "\n";
    }
    ~ScopedSetting() { Restore(); }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;
    bool Set() const { return set_; }
    void Restore() {
        if (set_) std::ofstream(path_) << before_ << "\n";
        set_ = false;
    }

  private:
    std::string path_;
    std::string before_;
    bool set_ = false;
};

// The group /proc gives a process's status file (as most of its entries, not its directory):
// its effective group while it is dumpable, root once it is not.
gid_t StatusOwnerGroup(pid_t pid) {
    struct stat info {};
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    return stat(status.c_str(), &info) == 0 ? info.st_gid : static_cast<gid_t>(-1);
}

// Non-dumpable by its own word, not by the system's default: with fs.suid_dumpable at 1 the
// kernel would leave a setgid program dumpable, so traceable by its user, after each change
// of its group. Both the opener and the writer, having given the group up, are not: /proc
// gives their status to root, not to the caller's group.
TEST_F(SetgidSendTest, OpenerAndWriterAreNotDumpableWhateverTheSystemsDefault) {
    constexpr gid_t kNoGroup = 65534;
    ASSERT_NE(getgid(), kNoGroup);
    group_ = kNoGroup;
    ScopedSetting dumpable("/proc/sys/fs/suid_dumpable", "1");
    if (!dumpable.Set()) GTEST_SKIP() << "fs.suid_dumpable cannot be set here";
    StartOnStoppedTerminal();
    const gid_t opener = StatusOwnerGroup(opener_);
    const gid_t writer = StatusOwnerGroup(writer_);
    dumpable.Restore();
    ASSERT_FALSE(HasFailure());
    const ChildResult result = FinishSend();
    EXPECT_EQ(opener, 0U);
    EXPECT_EQ(writer, 0U);
    EXPECT_EQ(result.status, 1) << result.err;
}

// A writer that dies before it is done is a failure, said as one, not a success.
TEST_F(SetgidSendTest, AWriterThatDiesIsReportedAsAFailure) {
    StartOnStoppedTerminal();
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(kill(writer_, SIGKILL), 0);
    const ChildResult result = FinishSend();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "SEND: the process writing to the terminals was ended by signal 9 (Killed); not "
              "every terminal may have the message\n");
    EXPECT_EQ(terminal_->Received(), "");
}

}  // namespace
}  // namespace qw::test
