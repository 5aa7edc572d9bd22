// SEND's delivery on this host at its own seam, without starting SEND: whom a message is
// for, what each terminal's report line says, and the delivery itself to real terminals.
#include "netware/local/send_delivery.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "netware/local/message_line.hpp"
#include "netware/local/terminal_text.hpp"
#include "tests/netware/stand_in_fixture.hpp"

namespace qw::netware {
namespace {

using Logins = std::vector<std::pair<std::string, std::string>>;  // user, line

// Leaves out the login time and keeps the order, so results can be compared with lists written as
// plain pairs.
Logins UsersAndLines(const std::vector<LoginRecord>& logins) {
    Logins pairs;
    for (const LoginRecord& login : logins) pairs.emplace_back(login.user, login.line);
    return pairs;
}

// The input is unsorted and repeats alice on pts/1 and bob on pts/2. Results come sorted by user
// and then line with repeats dropped, so EVERYONE turns seven logins into five.
TEST(Recipients, EachTerminalOfTheNamedUsersOnceInASteadyOrder) {
    std::vector<LoginRecord> logins;
    for (const auto& [user, line] : Logins{{"bob", "pts/2"},
                                           {"alice", "pts/1"},
                                           {"carol", "tty3"},
                                           {"alice", "pts/0"},
                                           {"alice", "pts/1"},
                                           {"bob", "pts/2"},
                                           {"everyone", "pts/5"}}) {
        logins.push_back({user, line});
    }
    const Logins everyone = {{"alice", "pts/0"},
                             {"alice", "pts/1"},
                             {"bob", "pts/2"},
                             {"carol", "tty3"},
                             {"everyone", "pts/5"}};
    struct RecipientCase {
        const char* name;
        Logins chosen;
    };
    const std::vector<RecipientCase> cases = {
        {"alice", {{"alice", "pts/0"}, {"alice", "pts/1"}}},
        {"bob", {{"bob", "pts/2"}}},
        {"EVERYONE", everyone},
        {"everyone", {{"everyone", "pts/5"}}},  // a login, not the group
        {"EveryOne", {}},
        {"Alice", {}},  // a login name is matched exactly
        {"EVERYONE2", {}},
        {"dave", {}},
        {"", {}},
    };
    for (const RecipientCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UsersAndLines(Recipients(logins, c.name)), c.chosen);
    }
    // With nobody logged in, even the group name yields an empty list.
    EXPECT_TRUE(Recipients({}, "EVERYONE").empty());
}

// The answer is yes only if the delivery failed with EACCES or EPERM, the terminal is not the
// caller's own and the program is not installed setgid already. The third to fifth cases each
// change one of these conditions in the first case and turn the answer to no.
TEST(NeedsTtyGroup, OnlyAnotherUsersTerminalDeniedWithoutTheGroup) {
    constexpr uid_t kCaller = 1000;
    constexpr uid_t kOther = 1001;
    struct GroupCase {
        const char* label;
        Delivery delivery;
        uid_t recipient;
        bool installedSetgid;
        bool needsGroup;
    };
    const std::vector<GroupCase> cases = {
        {"another user's, access denied", {DeliveryOutcome::kFailed, EACCES}, kOther, false, true},
        {"another user's, not permitted", {DeliveryOutcome::kFailed, EPERM}, kOther, false, true},
        {"the caller's own", {DeliveryOutcome::kFailed, EACCES}, kCaller, false, false},
        {"installed setgid already", {DeliveryOutcome::kFailed, EACCES}, kOther, true, false},
        {"another system error", {DeliveryOutcome::kFailed, EIO}, kOther, false, false},
        {"messages refused", {DeliveryOutcome::kRefused, 0}, kOther, false, false},
        {"delivered", {DeliveryOutcome::kDelivered, 0}, kOther, false, false},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(NeedsTtyGroup(c.delivery, c.recipient, kCaller, c.installedSetgid), c.needsGroup);
    }
}

// The two flags take precedence over the error number: with noAccount set, EPERM is reported as
// "no such account", and with needsTtyGroup set, EACCES becomes the advice on installing. Without
// a flag, a failure gets the system's own text, as EIO does.
TEST(DeliveryReport, SaysForEachTerminalWhetherAndWhyNot) {
    struct ReportCase {
        const char* label;
        std::string user;
        Delivery delivery;
        bool noAccount;
        bool needsTtyGroup;
        std::string report;
    };
    // Forty characters exceed the 32 that a report keeps of a name; the rest is cut with no mark.
    // In the case before it, the escape and bell bytes each become one "?", while the printable
    // characters between them stay.
    const std::string longName(40, 'x');
    const std::vector<ReportCase> cases = {
        {"sent",
         "bob",
         {DeliveryOutcome::kDelivered, 0},
         false,
         false,
         "Message sent to bob on pts/4"},
        {"no account",
         "bob",
         {DeliveryOutcome::kFailed, EPERM},
         true,
         false,
         "Message not sent to bob on pts/4: no such account"},
        {"the tty group wanted",
         "bob",
         {DeliveryOutcome::kFailed, EACCES},
         false,
         true,
         "Message not sent to bob on pts/4: other users' terminals need the tty group; "
         "install SEND setgid tty, see SEND(1)"},
        {"refused",
         "bob",
         {DeliveryOutcome::kRefused, 0},
         false,
         false,
         "Message not sent to bob on pts/4: messages refused"},
        {"too narrow",
         "bob",
         {DeliveryOutcome::kTooNarrow, 0},
         false,
         false,
         "Message not sent to bob on pts/4: terminal too narrow"},
        {"a system error",
         "bob",
         {DeliveryOutcome::kFailed, EIO},
         false,
         false,
         "Message not sent to bob on pts/4: Input/output error"},
        {"a name that would drive the terminal",
         "b\x1b]0;x\x07o",
         {DeliveryOutcome::kDelivered, 0},
         false,
         false,
         "Message sent to b?]0;x?o on pts/4"},
        {"a long name cut",
         longName,
         {DeliveryOutcome::kDelivered, 0},
         false,
         false,
         "Message sent to " + longName.substr(0, 32) + " on pts/4"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The descriptor is left empty because the report is built from the outcome, the error
        // number and the flags, so no terminal need be open.
        const Opened opened{
            {c.user, "pts/4"}, c.delivery, UniqueFd(), c.noAccount, c.needsTtyGroup};
        EXPECT_EQ(DeliveryReport(opened), c.report);
    }
}

// The delivery itself, to pseudo-terminals of the test's own user.
class DeliverToRecipientsTest : public ::testing::Test {
  protected:
    // Each pair sits behind its own pointer, so the returned reference stays valid when a later
    // call makes the vector grow. The pairs live until the fixture is destroyed.
    test::PtyPair& NewTerminal() {
        return *terminals_.emplace_back(std::make_unique<test::PtyPair>());
    }

    // Hands the list straight to the delivery without going through Recipients, so neither sorting
    // nor dropping of repeats happens first. The result is true as soon as one terminal was
    // reached, even if others failed.
    bool Deliver(const std::vector<LoginRecord>& recipients) {
        GroupPrivilege privilege;  // no group beyond the test's own: written as opened
        const Message message{{test::Me().name, test::ShortHost(), "", ""},
                              "12:00",
                              CleanCharacters(U"Hello there", TerminalCharset::kUtf8)};
        return DeliverToRecipients(recipients, message, privilege, {sent_, failed_});
    }
    // The stream gathers the reports of all Deliver calls in one test; the next test starts with a
    // new fixture and so with empty streams.
    std::string Sent() const { return sent_.str(); }
    std::string Failed() const { return failed_.str(); }

  private:
    std::vector<std::unique_ptr<test::PtyPair>> terminals_;
    std::ostringstream sent_;
    std::ostringstream failed_;
};

// Five recipients meet five different ends, and only the first is reached, which is enough for a
// true result. The failures must appear in the order of the list.
TEST_F(DeliverToRecipientsTest, ReachesWhatItCanAndReportsEachInTurn) {
    test::PtyPair& open = NewTerminal();
    test::PtyPair& narrow = NewTerminal();
    // One column below the limit is the widest terminal that must still be refused.
    narrow.SetColumns(kFewestColumns - 1);
    const std::string me = test::Me().name;
    const std::string nobody = "qw-no-such-account";
    EXPECT_TRUE(Deliver({{me, open.Line()},
                         {me, narrow.Line()},
                         {me, "null"},
                         {me, "pts/no-such-terminal"},
                         {nobody, open.Line()}}));
    // /dev/null is root's: only a run as root gets past its owner to the kind of device.
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    // The owner is checked before the kind of device, so the expected reason depends on who runs
    // the test: root owns /dev/null and gets as far as "not a terminal", other users are stopped
    // at the owner.
    const std::string nullRefused =
        null.st_uid == getuid() ? "not a terminal" : "terminal belongs to someone else";
    const std::string notSent = "Message not sent to ";
    EXPECT_EQ(Sent(), "Message sent to " + me + " on " + open.Line() + "\n");
    EXPECT_EQ(Failed(), notSent + me + " on " + narrow.Line() + ": terminal too narrow\n" +  //
                            notSent + me + " on null: " + nullRefused + "\n" +               //
                            notSent + me + " on pts/no-such-terminal: no such terminal\n" +  //
                            notSent + nobody + " on " + open.Line() + ": no such account\n");
    // The last recipient named this same terminal under an unknown account, so a single "Hello
    // there" also shows that nothing was written for that account.
    EXPECT_EQ(test::MessageText(open.Received()), "Hello there");
    // A terminal that is too narrow gets no part of the message, not even a heading.
    EXPECT_EQ(narrow.Received(), "");
}

// Line() and Path() are different strings for one device, so comparing names would not find the
// repeat; the delivery has to recognise the device itself.
TEST_F(DeliverToRecipientsTest, OneDeviceUnderTwoNamesGetsOneCopy) {
    test::PtyPair& terminal = NewTerminal();
    const std::string me = test::Me().name;
    EXPECT_TRUE(Deliver({{me, terminal.Line()}, {me, terminal.Path()}}));
    // The name that comes first in the list is the one reported. The second leaves no line on
    // either stream, as it is neither a further delivery nor a failure.
    EXPECT_EQ(Sent(), "Message sent to " + me + " on " + terminal.Line() + "\n");
    EXPECT_EQ(Failed(), "");
    EXPECT_EQ(test::MessageText(terminal.Received()), "Hello there");
}

// Here each recipient fails for a reason of its own, width or account, so the result is false.
TEST_F(DeliverToRecipientsTest, NobodyReachedIsAFailure) {
    test::PtyPair& narrow = NewTerminal();
    narrow.SetColumns(kFewestColumns - 1);
    EXPECT_FALSE(
        Deliver({{test::Me().name, narrow.Line()}, {"qw-no-such-account", narrow.Line()}}));
    EXPECT_EQ(narrow.Received(), "");
    // An empty list counts as a failure too, since no terminal was reached.
    EXPECT_FALSE(Deliver({}));
}

}  // namespace
}  // namespace qw::netware
