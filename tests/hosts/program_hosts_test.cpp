// The whole program on host a, in a real terminal, sending to users of the servers b and c
// through the real stand-ins and sshd.
#include <signal.h>

#include <filesystem>
#include <string>

#include "tests/hosts/test_network.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/program_session.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

class ProgramOnHostA : public ProgramSession {
  protected:
    void SetUp() override {
        if (const std::string why = WhyNoHosts(); !why.empty()) GTEST_SKIP() << why;
        ProgramSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fs::create_directory(root / "hosts");
        network = std::make_unique<TestNetwork>((root / "hosts").string());
        ASSERT_TRUE(network->Up()) << "the test hosts did not come up";
    }
    void TearDown() override {
        network.reset();  // ends the program too, as it runs on host a
        terminals.clear();
        ProgramSession::TearDown();
    }

    PtyPair& NewTerminal(unsigned owner) {
        terminals.push_back(std::make_unique<PtyPair>());
        terminals.back()->GiveTo(owner);
        terminals.back()->SetColumns(kWideTerminal);
        return *terminals.back();
    }

    // Starts the program on a for `server`, types `message` and sends it, up to the list.
    void StartAndSendTo(const std::string& server, const std::string& message,
                        const std::map<std::string, std::string>& settings = {}) {
        for (const auto& [name, value] : network->ClientEnvironment()) environment[name] = value;
        // A short control directory: a run's sockets lie one directory deeper, and a socket's
        // path is short.
        environment["QUILLWIRE_SSH_CONTROL_DIR"] = (root / "ssh").string();
        for (const auto& [name, value] : settings) environment[name] = value;
        environment["S_SERVER"] = server;
        // The shell that records the exit status outlives a Ctrl-C.
        commandPrefix = "trap : INT; ip netns exec " + network->Namespace("a") + " ";
        Launch();
        ASSERT_TRUE(
            WaitForTextAt(5, 2, " What server to send message to (default = " + server + ") ? "));
        tmux().SendKeys({"Enter"});
        ASSERT_TRUE(WaitForTextAt(10, 5, " Do you wish to (E)dit or (A)ccept the server name? "));
        tmux().SendKeys({"A"});
        ASSERT_TRUE(WaitForTextAt(5, 2, " Enter the message you wish to send "));
        tmux().SendLiteral(message);
        tmux().SendKeys({"Enter"});
        ASSERT_TRUE(WaitForTextAt(12, 5, " Do you wish to (E)dit or (S)end the message? "));
        tmux().SendKeys({"S"});
    }

    void WaitForList() {
        ASSERT_TRUE(WaitForTextAt(2, 30, " Select users who will receive message with "));
    }

    std::unique_ptr<TestNetwork> network;
    std::vector<std::unique_ptr<PtyPair>> terminals;
};

// Quotation marks, a command separator, a command substitution and a redirection: a shell
// on B would make the files pwned and x in root's home there.
constexpr const char* kHostile = "hi \"there\"; $(touch pwned) >x";

TEST_F(ProgramOnHostA, ListsTheUsersOfHostBAndReachesOne) {
    PtyPair& bob = NewTerminal(kBob);
    PtyPair& bea = NewTerminal(kBea);
    network->DescribeLogins("b", {{"bob", bob.Line()}, {"bea", bea.Line()}});
    StartAndSendTo("HOSTB", kHostile);
    WaitForList();
    ASSERT_TRUE(WaitForTextAt(5, 30, " Choose up to  3 users. "));
    const ShownScreen screen = Screen();
    EXPECT_EQ(TextAt(screen, 5, 3, 3), "bea");
    EXPECT_EQ(TextAt(screen, 6, 3, 3), "bob");
    EXPECT_EQ(TextAt(screen, 7, 3, 8), "EVERYONE");
    // The list command has ended, and what it left in its process group with it; the
    // shared connection it opened is still there for the sends.
    EXPECT_EQ(network->ConnectionsTo("10.77.0.2"), 1);
    tmux().SendKeys({"Down", "Space", "Escape"});
    EndPauseOnceShown("Sending message");
    ASSERT_TRUE(WaitForTextAt(1, 1, "Message sent to bob on " + bob.Line()));
    EndPauseOnceShown("Message sent to bob on " + bob.Line());
    ASSERT_TRUE(WaitForEnd(2 * kDeadlineSeconds));
    EXPECT_EQ(ExitStatus(), 0);
    // Nothing of the run is left: the shared connection ended with the program, on a and,
    // a moment later, its session on b (only b's listening sshd stays).
    EXPECT_EQ(network->ProcessesNamed("a", "ssh"), 0);
    EXPECT_TRUE(Eventually(
        [&] {
            return network->ConnectionsTo("10.77.0.2") == 0 &&
                   network->ProcessesNamed("b", "sshd") == 1;
        },
        10))
        << network->ProcessesNamed("b", "sshd") << " sshd on b";
    EXPECT_EQ(RemoteMessageText(bob.Received(), "hostb"), kHostile);
    EXPECT_EQ(bea.Received(), "");
    for (const char* made : {"pwned", "x"}) {
        EXPECT_FALSE(fs::exists(network->directory + "/b/home/" + made)) << made;
        EXPECT_FALSE(fs::exists(workDir / made)) << made;
    }
}

TEST_F(ProgramOnHostA, EveryoneOnHostB) {
    PtyPair& bob = NewTerminal(kBob);
    PtyPair& bea = NewTerminal(kBea);
    PtyPair& carol = NewTerminal(kCarol);
    network->DescribeLogins("b", {{"bob", bob.Line()}, {"bea", bea.Line()}});
    network->DescribeLogins("c", {{"carol", carol.Line()}});
    StartAndSendTo("hostb", "Fire drill at ten");
    WaitForList();
    tmux().SendKeys({"Down", "Down", "Space", "Escape"});
    EndPauseOnceShown("Sending message");
    ASSERT_TRUE(WaitForTextAt(2, 1, "Message sent to bob on " + bob.Line()));
    EndPauseOnceShown("Message sent to bob on " + bob.Line());
    ASSERT_TRUE(WaitForEnd(2 * kDeadlineSeconds));
    EXPECT_EQ(RemoteMessageText(bob.Received(), "hostb"), "Fire drill at ten");
    EXPECT_EQ(RemoteMessageText(bea.Received(), "hostb"), "Fire drill at ten");
    EXPECT_EQ(carol.Received(), "");
}

TEST_F(ProgramOnHostA, HostBStoppedMidRunFailsItsRecipientsWhileCStillGetsIt) {
    PtyPair& bob = NewTerminal(kBob);
    PtyPair& bea = NewTerminal(kBea);
    PtyPair& carol = NewTerminal(kCarol);
    network->DescribeLogins("b", {{"bob", bob.Line()}, {"bea", bea.Line()}});
    network->DescribeLogins("c", {{"carol", carol.Line()}});
    StartAndSendTo("hostb", "Anyone there?");
    WaitForList();
    network->StopHost("b");
    tmux().SendKeys({"Space", "Down", "Space", "Escape"});
    EndPauseOnceShown("Sending message");
    // Each SEND's report shows on a cleared screen: bob's, the last, stays.
    ASSERT_TRUE(WaitForTextAt(1, 1, "Message not sent to bob on hostb: connection refused"));
    EndPauseOnceShown("Message not sent to bob on hostb: connection refused");
    ASSERT_TRUE(WaitForEnd(2 * kDeadlineSeconds));
    EXPECT_EQ(ExitStatus(), 1);  // nothing was sent
    EXPECT_EQ(bob.Received(), "");
    EXPECT_EQ(bea.Received(), "");

    StartAndSendTo("hostc", "Still here");
    WaitForList();
    tmux().SendKeys({"Space", "Escape"});
    EndPauseOnceShown("Sending message");
    ASSERT_TRUE(WaitForTextAt(1, 1, "Message sent to carol on " + carol.Line()));
    EndPauseOnceShown("Message sent to carol on " + carol.Line());
    ASSERT_TRUE(WaitForEnd(2 * kDeadlineSeconds));
    EXPECT_EQ(RemoteMessageText(carol.Received(), "hostc"), "Still here");
}

// The program's own report of a list that did not come, as for a missing command; the
// list command's reason is not painted over the screen but follows it after the end, both
// on standard error.
TEST_F(ProgramOnHostA, AnUnknownHostKeyIsReportedWithItsReasonAfterTheEnd) {
    StartAndSendTo("stranger", "hello");
    ASSERT_TRUE(WaitForTextAt(12, 5, "DOS reports 'input past end of file'"));
    EXPECT_EQ(Dump(Screen()).find("userlist:"), std::string::npos);
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(WaitForEnd(2 * kDeadlineSeconds));
    EXPECT_EQ(ExitStatus(), 1);
    EXPECT_EQ(TerminalLeftOver(), "");
    EXPECT_EQ(ReadFile(root / "stderr"),
              "quillwire: DOS reports 'input past end of file'\n"
              "userlist: stranger: host key unknown (not in known_hosts; see SEND(1))\n");
}

TEST_F(ProgramOnHostA, CtrlCLeavesWhileTheConnectionIsMade) {
    StartAndSendTo("silent", "hello", {{"QUILLWIRE_SSH_TIMEOUT", "60"}});
    ASSERT_TRUE(WaitForTextAt(2, 5, "Getting user list ... please wait"));
    tmux().SendKeys({"C-c"});
    ASSERT_TRUE(WaitForEnd(kDeadlineSeconds));
    EXPECT_EQ(ExitStatus(), 128 + SIGINT);
    EXPECT_EQ(TerminalLeftOver(), "");
}

}  // namespace
}  // namespace qw::test
