// The stand-ins on host a reaching the servers b, c and d through real sshd: the list of
// another host, messages on its terminals, one shared connection, every failure one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/hosts/hosts_test.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

std::string Sent(const std::string& user, const PtyPair& terminal) {
    return "Message sent to " + user + " on " + terminal.Line() + "\n";
}

TEST_F(HostsTest, ListsAndDeliversOnOtherHostsOverOneConnectionEach) {
    PtyPair& bob = NewTerminal(kBob);
    PtyPair& bea = NewTerminal(kBea);
    PtyPair& carol = NewTerminal(kCarol);
    network->DescribeLogins("b", {{"bob", bob.Line()}, {"bea", bea.Line()}});
    network->DescribeLogins("c", {{"carol", carol.Line()}});

    const ChildResult list = network->RunOnA({"userlist"}, {{"QUILLWIRE_SERVER", "HOSTB"}});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.err, "");
    const std::string heading =
        "User Information for Server HOSTB\r\n"
        "Connection  User Name        Login Time\r\n"
        "----------  ---------------  ----------------\r\n"
        "\r\n";
    ASSERT_TRUE(list.out.starts_with(heading)) << list.out;
    // B's own records, in B's order (the login ssh made there has no terminal to be seen at).
    EXPECT_EQ(
        list.out.substr(heading.size()),
        (bea.Line() + std::string(10 - bea.Line().size(), ' ') +
         "  bea              2023-11-14 22:13\r\n" + bob.Line() +
         std::string(10 - bob.Line().size(), ' ') + "  bob              2023-11-14 22:13\r\n"));

    // Code page 437, as the program passes it and says so.
    const ChildResult toBob = network->RunOnA({"SEND",
                                               "Lunch\xFF"
                                               "at\xFF"
                                               "noon \x82",
                                               "hostb/bob"},
                                              {{"QUILLWIRE_CHARSET", "CP437"}});
    EXPECT_EQ(toBob.status, 0) << toBob.err;
    EXPECT_EQ(toBob.out, Sent("bob", bob));
    EXPECT_EQ(RemoteMessageText(bob.Received(), "hostb"), "Lunch at noon e");  // no IUTF8

    const ChildResult everyone = network->RunOnA({"SEND", "Fire drill", "hostb/EVERYONE"});
    EXPECT_EQ(everyone.status, 0) << everyone.err;
    EXPECT_EQ(everyone.out, Sent("bea", bea) + Sent("bob", bob));
    EXPECT_EQ(RemoteMessageText(bob.Received(), "hostb"), "Fire drill");
    EXPECT_EQ(RemoteMessageText(bea.Received(), "hostb"), "Fire drill");

    // B's SEND gives each of its terminals what that terminal's own line reads.
    bob.SetUtf8(true);
    const ChildResult marked = network->RunOnA({"SEND",
                                                "Stra\xE1"
                                                "e\xFF\xFF\x9A"
                                                "bung \xC4\xB3",
                                                "hostb/EVERYONE"},
                                               {{"QUILLWIRE_CHARSET", "CP437"}});
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(RemoteMessageText(bob.Received(), "hostb"), "Straße  Übung ─│");
    EXPECT_EQ(RemoteMessageText(bea.Received(), "hostb"), "Strasse  Ubung -|");
    bob.SetUtf8(false);

    const ChildResult toCarol = network->RunOnA({"SEND", "Hello C", "hostc/carol"});
    EXPECT_EQ(toCarol.status, 0) << toCarol.err;
    EXPECT_EQ(RemoteMessageText(carol.Received(), "hostc"), "Hello C");
    EXPECT_EQ(bob.Received(), "") << "carol's message went to C only";

    // The list and both sends to B went over one connection, still open for a while.
    EXPECT_EQ(network->ConnectionsTo("10.77.0.2"), 1);
    EXPECT_EQ(network->ConnectionsTo("10.77.0.3"), 1);
    EXPECT_EQ(fs::status(network->directory + "/client/quillwire").permissions() & fs::perms::all,
              fs::perms::owner_all);
}

TEST_F(HostsTest, TheRemoteAppliesItsOwnRulesAndReportsBack) {
    PtyPair& bob = NewTerminal(kBob);
    PtyPair& bea = NewTerminal(kBea);
    bea.AllowMessages(false);
    network->DescribeLogins("b", {{"bob", bob.Line()}, {"bea", bea.Line()}, {"bob", "pts/../tty"}});
    // The login there is root's, which writes through a refusal as it would there.
    const ChildResult through = network->RunOnA({"SEND", "hello", "hostb/bea"});
    EXPECT_EQ(through.status, 0);
    EXPECT_EQ(through.out, Sent("bea", bea));
    EXPECT_EQ(RemoteMessageText(bea.Received(), "hostb"), "hello");
    const ChildResult partly = network->RunOnA({"SEND", "hello", "hostb/bob"});
    EXPECT_EQ(partly.status, 0);
    EXPECT_EQ(partly.out, Sent("bob", bob));
    EXPECT_EQ(partly.err, "Message not sent to bob on pts/../tty: not a terminal name\n");
    const ChildResult nobody = network->RunOnA({"SEND", "hello", "hostb/zed"});
    EXPECT_EQ(nobody.status, 1);
    EXPECT_EQ(nobody.out, "");
    EXPECT_EQ(nobody.err, "User zed is not logged in on hostb\n");
}

// A control socket where others could reach it would let them use the connection.
TEST_F(HostsTest, AControlDirectoryOthersCanEnterIsNotUsed) {
    PtyPair& bob = NewTerminal(kBob);
    network->DescribeLogins("b", {{"bob", bob.Line()}});
    const std::string open = scratch + "/open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    const ChildResult sent =
        network->RunOnA({"SEND", "hello", "hostb/bob"}, {{"QUILLWIRE_SSH_CONTROL_DIR", open}});
    EXPECT_EQ(sent.status, 0);
    EXPECT_EQ(
        sent.err,
        "SEND: " + open + ": open to others (it must be mode 0700); connections are not shared\n");
    EXPECT_EQ(RemoteMessageText(bob.Received(), "hostb"), "hello");
    EXPECT_TRUE(fs::is_empty(open));
    EXPECT_EQ(network->ConnectionsTo("10.77.0.2"), 0) << "nothing kept open";
}

struct FailureCase {
    const char* server;
    const char* reason;
};

TEST_F(HostsTest, EachFailureIsOneLineAndNoHang) {
    PtyPair& bob = NewTerminal(kBob);
    network->DescribeLogins("b", {{"bob", bob.Line()}});
    const std::vector<FailureCase> cases = {
        {"nosuchhost", "no such server (name not known)"},
        {"silent", "server not answering (timed out)"},
        {"closed", "connection refused"},
        {"nokey", "login refused (ssh found no key it may use without asking; see SEND(1))"},
        {"stranger", "host key unknown (not in known_hosts; see SEND(1))"},
        {"changed", "host key has changed; not trusted (ask the host's administrator why)"},
        {"hostd", "SEND is not installed there"},
        {"-oProxyCommand=touch", "not a host name"},
    };
    int round = 0;
    // By hand, and within a run, where the SEND goes through the run's serving session.
    for (const bool inRun : {false, true}) {
        for (const FailureCase& c : cases) {
            SCOPED_TRACE(std::string(c.server) + (inRun ? ", in a run" : ", by hand"));
            // A connection of its own each time: a shared one to the same address would hide
            // the failure.
            std::map<std::string, std::string> own = {
                {"QUILLWIRE_SSH_CONTROL_DIR", scratch + "/control" + std::to_string(++round)}};
            if (inRun) own["QUILLWIRE_RUN"] = "0000f00" + std::to_string(round % 10);
            const auto start = std::chrono::steady_clock::now();
            const ChildResult sent =
                network->RunOnA({"SEND", "hello", std::string(c.server) + "/bob"}, own);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
            EXPECT_EQ(sent.status, 1);
            EXPECT_EQ(sent.err, "Message not sent to bob on " + std::string(c.server) + ": " +
                                    c.reason + "\n");
            EXPECT_EQ(sent.out, "");
            const ChildResult list = network->RunOnA({"userlist"}, [&] {
                auto settings = own;
                settings["QUILLWIRE_SERVER"] = c.server;
                return settings;
            }());
            EXPECT_EQ(list.status, 1);
            EXPECT_EQ(list.out, "");
            std::string what = std::string(c.reason) == "SEND is not installed there"
                                   ? "userlist is not installed there"
                                   : c.reason;
            // The run remembers the host that did not answer its SEND.
            if (inRun && std::string(c.server) == "silent") {
                what = "server not answering (silent earlier in this run)";
            }
            EXPECT_EQ(list.err, "userlist: " + std::string(c.server) + ": " + what + "\n");
            if (inRun) {
                EXPECT_EQ(network->RunOnA({"userlist", "--end-run"}, own).status, 0);
                EXPECT_EQ(network->ProcessesNamed("a", "SEND"), 0) << "nothing of the run left";
            }
        }
    }
    EXPECT_EQ(bob.Received(), "");
}

TEST_F(HostsTest, AStoppedServerFailsItsRecipientsOnlyAndPlainly) {
    PtyPair& bob = NewTerminal(kBob);
    PtyPair& carol = NewTerminal(kCarol);
    network->DescribeLogins("b", {{"bob", bob.Line()}});
    network->DescribeLogins("c", {{"carol", carol.Line()}});
    ASSERT_EQ(network->RunOnA({"userlist"}, {{"QUILLWIRE_SERVER", "hostb"}}).status, 0);
    ASSERT_EQ(network->RunOnA({"userlist"}, {{"QUILLWIRE_SERVER", "hostc"}}).status, 0);
    network->StopHost("b");  // its sshd and the session of the shared connection
    const ChildResult lost = network->RunOnA({"SEND", "hello", "hostb/bob"});
    EXPECT_EQ(lost.status, 1);
    EXPECT_TRUE(lost.err == "Message not sent to bob on hostb: connection lost\n" ||
                lost.err == "Message not sent to bob on hostb: connection refused\n")
        << lost.err;
    const ChildResult again = network->RunOnA({"SEND", "hello", "hostb/bob"});
    EXPECT_EQ(again.err, "Message not sent to bob on hostb: connection refused\n");
    const ChildResult toCarol = network->RunOnA({"SEND", "still here", "hostc/carol"});
    EXPECT_EQ(toCarol.status, 0);
    EXPECT_EQ(RemoteMessageText(carol.Received(), "hostc"), "still here");
}

// The program ends its run with userlist --end-run: the connections the run's commands
// opened end, and with them their sessions on the other host; a run of its own is untouched.
TEST_F(HostsTest, TheEndOfARunEndsItsConnectionsOnly) {
    const auto listing = [&](const std::string& run) {
        return network->RunOnA({"userlist"},
                               {{"QUILLWIRE_SERVER", "hostb"}, {"QUILLWIRE_RUN", run}});
    };
    ASSERT_EQ(listing("0000aaaa").status, 0);
    ASSERT_EQ(listing("0000bbbb").status, 0);
    ASSERT_EQ(network->ConnectionsTo("10.77.0.2"), 2);
    const ChildResult ended =
        network->RunOnA({"userlist", "--end-run"}, {{"QUILLWIRE_RUN", "0000aaaa"}});
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.err, "");
    EXPECT_EQ(network->ConnectionsTo("10.77.0.2"), 1);
    EXPECT_EQ(network->ProcessesNamed("a", "ssh"), 1);
    EXPECT_FALSE(fs::exists(network->directory + "/client/quillwire/r0000aaaa"));
    EXPECT_TRUE(fs::exists(network->directory + "/client/quillwire/r0000bbbb"));
}

// Within a run, the SENDs to a host hand their requests to one serving session there (one
// SEND --serve-run on the host, one process holding it here), each still with its own
// report and status; a terminal gets each message once; the end of the run leaves nothing.
TEST_F(HostsTest, ARunsSendsShareOneServingSessionPerHostAndLeaveNothing) {
    PtyPair& bob = NewTerminal(kBob);
    PtyPair& bea = NewTerminal(kBea);
    PtyPair& carol = NewTerminal(kCarol);
    network->DescribeLogins("b", {{"bob", bob.Line()}, {"bea", bea.Line()}});
    network->DescribeLogins("c", {{"carol", carol.Line()}});
    const std::map<std::string, std::string> run = {{"QUILLWIRE_RUN", "00c0ffee"}};
    ASSERT_EQ(
        network
            ->RunOnA({"userlist"}, {{"QUILLWIRE_SERVER", "hostb"}, {"QUILLWIRE_RUN", "00c0ffee"}})
            .status,
        0);
    struct Step {
        const char* target;
        int status;
        std::string report;
        std::vector<PtyPair*> reached;
    };
    const std::vector<Step> steps = {
        {"HOSTB/bob", 0, Sent("bob", bob), {&bob}},  // host names know no case
        {"hostb/zed", 1, "User zed is not logged in on hostb\n", {}},
        {"hostb/bea", 0, Sent("bea", bea), {&bea}},
        {"hostc/carol", 0, Sent("carol", carol), {&carol}},
        {"hostb/EVERYONE", 0, Sent("bea", bea) + Sent("bob", bob), {&bea, &bob}},
    };
    int round = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.target);
        const std::string text = "note " + std::to_string(++round);
        const ChildResult sent = network->RunOnA({"SEND", text, step.target}, run);
        EXPECT_EQ(sent.status, step.status) << sent.err;
        // A failure's line on standard error, a delivery's on standard output.
        EXPECT_EQ(step.status == 0 ? sent.out : sent.err, step.report);
        EXPECT_EQ(step.status == 0 ? sent.err : sent.out, "");
        for (PtyPair* terminal : {&bob, &bea, &carol}) {
            const bool reached =
                std::find(step.reached.begin(), step.reached.end(), terminal) != step.reached.end();
            const std::string host = terminal == &carol ? "hostc" : "hostb";
            const std::string received = terminal->Received();
            if (reached) {
                EXPECT_EQ(RemoteMessageText(received, host), text) << received;
            } else {
                EXPECT_EQ(received, "");
            }
        }
    }
    EXPECT_EQ(network->ProcessesNamed("b", "SEND"), 1) << "one serving side on b";
    EXPECT_EQ(network->ProcessesNamed("c", "SEND"), 1);
    EXPECT_EQ(network->ProcessesNamed("a", "SEND"), 2) << "one serving session a host";
    EXPECT_EQ(network->ConnectionsTo("10.77.0.2"), 1);

    const ChildResult ended = network->RunOnA({"userlist", "--end-run"}, run);
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.err, "");
    for (const char* host : {"a", "b", "c"}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(network->ProcessesNamed(host, "SEND"), 0);
    }
    EXPECT_EQ(network->ProcessesNamed("a", "ssh"), 0);
    EXPECT_EQ(network->ConnectionsTo("10.77.0.2"), 0);
    EXPECT_FALSE(fs::exists(network->directory + "/client/quillwire/r00c0ffee"));
}

// A host that takes connections and answers nothing costs a run of the program (its commands
// share QUILLWIRE_RUN) about one connect timeout, however many of its users are chosen: once
// a command has found it silent, the others of the run fail at once, each with its line.
TEST_F(HostsTest, ASilentHostCostsARunOneTimeoutForTwentyRecipients) {
    PtyPair& bob = NewTerminal(kBob);
    network->DescribeLogins("b", {{"bob", bob.Line()}});
    const std::map<std::string, std::string> run = {{"QUILLWIRE_RUN", "0123abcd"}};
    const std::string runDirectory = network->directory + "/client/quillwire/r0123abcd";
    struct SilenceCase {
        const char* name;
        bool listedFirst;
        bool servedFirst;         // the run's serving session there is up
        std::size_t mostFinding;  // the SENDs that may find the silence themselves
    };
    const std::vector<SilenceCase> cases = {
        {"over the shared connection of the list", true, false, 2},
        {"no connection yet", false, false, 1},
        {"over the run's serving session", true, true, 2},
    };
    for (const SilenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.listedFirst) {
            const ChildResult list = network->RunOnA({"userlist"}, [&] {
                auto settings = run;
                settings["QUILLWIRE_SERVER"] = "hostb";
                return settings;
            }());
            ASSERT_EQ(list.status, 0) << list.err;
            ASSERT_EQ(network->ConnectionsTo("10.77.0.2"), 1);
        }
        if (c.servedFirst) {
            ASSERT_EQ(network->RunOnA({"SEND", "before", "hostb/bob"}, run).status, 0);
            ASSERT_EQ(RemoteMessageText(bob.Received(), "hostb"), "before");
        }
        network->FreezeHost("b", true);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> reasons;
        for (int n = 1; n <= 20; ++n) {
            const std::string user = (n < 10 ? "u0" : "u") + std::to_string(n);
            const ChildResult sent = network->RunOnA({"SEND", "hello", "hostb/" + user}, run);
            EXPECT_EQ(sent.status, 1);
            const std::string head = "Message not sent to " + user + " on hostb: ";
            ASSERT_TRUE(sent.err.starts_with(head) && sent.err.ends_with("\n")) << sent.err;
            reasons.push_back(sent.err.substr(head.size(), sent.err.size() - head.size() - 1));
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        // The first finds the silence (over a shared connection that may first be lost),
        // the rest are told at once.
        const std::size_t told = std::find(reasons.begin(), reasons.end(),
                                           "server not answering (silent earlier in this run)") -
                                 reasons.begin();
        EXPECT_LE(told, c.mostFinding) << reasons[0];
        for (std::size_t i = 0; i < told; ++i) {
            EXPECT_TRUE(reasons[i] == "server not answering (timed out)" ||
                        reasons[i] == "connection lost")
                << reasons[i];
        }
        for (std::size_t i = told; i < reasons.size(); ++i) {
            EXPECT_EQ(reasons[i], "server not answering (silent earlier in this run)");
        }
        // Run by hand, outside the run, SEND tries the host again.
        const ChildResult byHand = network->RunOnA({"SEND", "hello", "hostb/bob"});
        EXPECT_EQ(byHand.err,
                  "Message not sent to bob on hostb: server not answering (timed out)\n");
        // The end of the run takes its directory with it.
        EXPECT_EQ(network->RunOnA({"userlist", "--end-run"}, run).status, 0);
        EXPECT_FALSE(fs::exists(runDirectory));
        network->FreezeHost("b", false);
    }
    EXPECT_EQ(bob.Received(), "");
}

// The hostile texts of the local tests, and names made to look like shell or options: the
// remote's shell never sees them, so nothing runs on B.
TEST_F(HostsTest, HostileTextsArriveAsTheyAreAndRunNothingThere) {
    PtyPair& bob = NewTerminal(kBob);
    bob.SetColumns(400);  // each message on a row of its own, to be compared whole
    network->DescribeLogins("b", {{"bob", bob.Line()}});
    const std::string trap = scratch + "/pwned";
    const std::vector<std::string> messages = {
        "hi \"there\"; $(touch " + trap + ") >x",
        "'; touch " + trap + "; echo '",
        "`touch " + trap + "` && touch " + trap + " | touch " + trap,
        "$HOME ${PATH} \\ * ? ~ # & < > ! %C",
        "--serve",
        "quillwire-send 1\n3\nbob\n",
    };
    const std::vector<std::string> shown = {
        messages[0], messages[1], messages[2], messages[3], messages[4], "quillwire-send 1 3 bob",
    };
    for (std::size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(messages[i]);
        const ChildResult sent = network->RunOnA({"SEND", messages[i], "hostb/bob"});
        EXPECT_EQ(sent.status, 0) << sent.out;
        EXPECT_EQ(RemoteMessageText(bob.Received(), "hostb"), shown[i]);
    }
    for (const std::string& name :
         std::vector<std::string>{"bob;touch " + trap, "$(touch " + trap + ")", "bob x",
                                  "`touch " + trap + "`", "-oProxyCommand=touch"}) {
        SCOPED_TRACE(name);
        const ChildResult sent = network->RunOnA({"SEND", "hello", "hostb/" + name});
        EXPECT_EQ(sent.status, 1);
    }
    EXPECT_EQ(bob.Received(), "");
    EXPECT_FALSE(fs::exists(trap));
    EXPECT_FALSE(fs::exists(network->directory + "/b/home/x"));
}

}  // namespace
}  // namespace qw::test
