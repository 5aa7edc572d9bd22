// What the stand-ins hand to ssh and what they pass on from it: the options a setting may
// add, the paths read, the control directory and the bytes of a remote listing. A recording
// stand-in for ssh shows the command line the stand-ins would run.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "netware/local/listing_text.hpp"
#include "netware/remote/control_directory.hpp"
#include "netware/remote/ssh_options.hpp"
#include "tests/netware/stand_in_fixture.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/process_state.hpp"

namespace qw::test {
namespace {

using netware::CheckControlDirectory;
using netware::CheckedSshOptions;
using netware::CheckSshOptions;
using netware::ControlDirectory;
using netware::ListingText;
using netware::SettingPath;

using Words = std::vector<std::string>;

std::string Home() {
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : "";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

bool HoldsC1Byte(const std::string& bytes) {
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x80 && value <= 0x9F) return true;
    }
    return false;
}

TEST(CheckSshOptions, OnlyOptionsThatCannotUndoTheFixedOnes) {
    const std::string home = Home();
    struct OptionCase {
        Words words;
        Words options;        // as ssh gets them, when allowed
        std::string refused;  // the option the line names, when refused
    };
    const std::vector<OptionCase> cases = {
        {{"-F", "~/.config/quillwire/ssh_config", "-p", "2222"},
         {"-F", home + "/.config/quillwire/ssh_config", "-p", "2222"},
         ""},
        {{"-p2222", "-4", "-6", "-C", "-l", "alice"},
         {"-p", "2222", "-4", "-6", "-C", "-l", "alice"},
         ""},
        {{"-i", "/keys/id", "-i~/id2"}, {"-i", "/keys/id", "-i", home + "/id2"}, ""},
        {{"-o", "Port=22", "-oUser=bob", "-o", "identityfile=~/k"},
         {"-o", "Port=22", "-o", "User=bob", "-o", "identityfile=" + home + "/k"},
         ""},
        {{"-o", "UserKnownHostsFile=/etc/qw/known"},
         {"-o", "UserKnownHostsFile=/etc/qw/known"},
         ""},
        // The review's attack: each would win over a fixed flag.
        {{"-A"}, {}, "-A"},
        {{"-p", "22", "-X"}, {}, "-X"},
        {{"-t"}, {}, "-t"},
        {{"-e", "~"}, {}, "-e"},
        {{"-S", "/tmp/socket"}, {}, "-S"},
        {{"-M"}, {}, "-M"},
        {{"-4A"}, {}, "-4A"},
        {{"-J", "jump"}, {}, "-J"},
        {{"-R", "8080:localhost:80"}, {}, "-R"},
        {{"-L8080:localhost:80"}, {}, "-L8080:localhost:80"},
        {{"-D", "1080"}, {}, "-D"},
        {{"-f"}, {}, "-f"},
        {{"-N"}, {}, "-N"},
        {{"-W", "host:22"}, {}, "-W"},
        {{"hostc"}, {}, "hostc"},
        // -o keys that would undo a fixed option, in any case and either form.
        {{"-o", "BatchMode=no"}, {}, "-o BatchMode"},
        {{"-oStrictHostKeyChecking=no"}, {}, "-o StrictHostKeyChecking"},
        {{"-o", "controlpath=/tmp/x"}, {}, "-o controlpath"},
        {{"-o", "ControlMaster=yes"}, {}, "-o ControlMaster"},
        {{"-o", "ForwardAgent=yes"}, {}, "-o ForwardAgent"},
        {{"-o", "ForwardX11=yes"}, {}, "-o ForwardX11"},
        {{"-o", "RequestTTY=force"}, {}, "-o RequestTTY"},
        {{"-o", "EscapeChar=~"}, {}, "-o EscapeChar"},
        {{"-o", "ProxyCommand=sh"}, {}, "-o ProxyCommand"},
        {{"-o", "PermitLocalCommand=yes"}, {}, "-o PermitLocalCommand"},
        {{"-o", "LocalCommand=sh"}, {}, "-o LocalCommand"},
        {{"-o", "KnownHostsCommand=sh"}, {}, "-o KnownHostsCommand"},
        // Values: nothing read from the working directory, nothing ssh takes as an option.
        {{"-F", "ssh_config"}, {}, "-F ssh_config"},
        {{"-F./ssh_config"}, {}, "-F ./ssh_config"},
        {{"-i", "~bob/id"}, {}, "-i ~bob/id"},
        {{"-o", "IdentityFile=id_rsa"}, {}, "-o IdentityFile=id_rsa"},
        {{"-p", "0"}, {}, "-p 0"},
        {{"-p", "65536"}, {}, "-p 65536"},
        {{"-p", "-A"}, {}, "-p -A"},
        {{"-l", "-oProxyCommand=sh"}, {}, "-l -oProxyCommand=sh"},
        {{"-o", "User=-x"}, {}, "-o User=-x"},
        {{"-o", "Port"}, {}, "-o Port"},
        {{"-p"}, {}, "-p"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const CheckedSshOptions checked = CheckSshOptions(c.words, home);
        if (c.refused.empty()) {
            EXPECT_EQ(checked.problem, "");
            EXPECT_EQ(checked.options, c.options);
            continue;
        }
        EXPECT_TRUE(checked.options.empty());
        EXPECT_TRUE(checked.problem.starts_with("QUILLWIRE_SSH_OPTIONS: " + c.refused + " "))
            << checked.problem;
        EXPECT_EQ(checked.problem.find('\n'), std::string::npos);
    }
}

TEST(SettingPath, AbsoluteOrFromTheHomeDirectoryOnly) {
    struct PathCase {
        const char* text;
        const char* home;
        std::optional<std::string> path;
    };
    const std::vector<PathCase> cases = {
        {"/etc/ssh/cfg", "/home/al", "/etc/ssh/cfg"},
        {"~/cfg", "/home/al", "/home/al/cfg"},
        {"~/cfg", "/", "/cfg"},
        {"~/cfg", "", std::nullopt},
        {"cfg", "/home/al", std::nullopt},
        {"./cfg", "/home/al", std::nullopt},
        {"../cfg", "/home/al", std::nullopt},
        {"~", "/home/al", std::nullopt},
        {"~al/cfg", "/home/al", std::nullopt},
        {"", "/home/al", std::nullopt},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + c.home);
        EXPECT_EQ(SettingPath(c.text, c.home), c.path);
    }
}

TEST(ListingText, NothingATerminalCouldTakeForAControl) {
    struct TextCase {
        std::string bytes;
        bool keepBlanks;
        std::string shown;
    };
    const std::vector<TextCase> cases = {
        {"alice", false, "alice"},
        {"jos\xC3\xA9", false, "jos\xC3\xA9"},  // é: C3 A9, kept
        {"\xC3\x87"
         "elik",
         false, "?elik"},  // Ç: C3 87 holds 0x87
        {"a\xC2\x9B"
         "2J",
         false, "a?2J"},  // CSI as UTF-8
        {"a\x9B"
         "2J",
         false, "a?2J"},               // CSI as a raw byte
        {"\xE2\x94\x80", false, "?"},  // box line: E2 94 80
        {"ev\xE2\x80\xAE"
         "e",
         false, "ev?e"},  // a direction override
        {"x\x1B[31m", false, "x?[31m"},
        {"a b\tc", false, "a?b?c"},
        {"a b\tc", true, "a b?c"},
        {"\xFF\xFE", false, "??"},  // no UTF-8 at all
        {"pts/1       bob", true, "pts/1       bob"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        const std::string shown = ListingText(c.bytes, c.keepBlanks);
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(HoldsC1Byte(shown));
    }
}

// Every directory from / down: owned by root or the user and writable by nobody else, or
// sticky, as /tmp is.
TEST(CheckControlDirectory, EveryParentMustBeClosedToOthers) {
    char pattern[] = "/tmp/qw-control-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    const bool root = geteuid() == 0;
    struct DirCase {
        const char* parent;
        mode_t mode;
        bool otherOwner;  // the parent belongs to another account (needs root)
        const char* problem;
    };
    const std::vector<DirCase> cases = {
        {"closed", 0755, false, ""},           {"sticky", 01777, false, ""},
        {"open", 0777, false, "its parent "},  {"group", 0775, false, "its parent "},
        {"theirs", 0755, true, "its parent "},
    };
    for (const DirCase& c : cases) {
        SCOPED_TRACE(c.parent);
        if (c.otherOwner && !root) continue;
        const std::string parent = scratch + "/" + c.parent;
        ASSERT_EQ(mkdir(parent.c_str(), 0700), 0);
        ASSERT_EQ(chmod(parent.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(chown(parent.c_str(), 65534, 65534), 0);
        }
        const ControlDirectory checked = CheckControlDirectory(parent + "/control");
        if (*c.problem == '\0') {
            EXPECT_EQ(checked.problem, "");
            EXPECT_EQ(checked.path, parent + "/control");
        } else {
            EXPECT_TRUE(checked.problem.starts_with(c.problem + parent)) << checked.problem;
            EXPECT_EQ(checked.path, "");
        }
        // Deeper down the same holds: the parent's parent counts as much.
        if (*c.problem != '\0') {
            const std::string deeper = parent + "/control/deeper";
            EXPECT_NE(CheckControlDirectory(deeper).problem, "");
        }
    }
    // Through a link the resolved path is checked and given to ssh.
    const std::string link = scratch + "/link";
    ASSERT_EQ(symlink((scratch + "/closed").c_str(), link.c_str()), 0);
    EXPECT_EQ(CheckControlDirectory(link + "/control").path, scratch + "/closed/control");
    EXPECT_EQ(CheckControlDirectory(link).problem, "not a directory");
    ASSERT_EQ(chmod((scratch + "/closed/control").c_str(), 0750), 0);
    EXPECT_EQ(CheckControlDirectory(scratch + "/closed/control").problem,
              "open to others (it must be mode 0700)");
    EXPECT_EQ(CheckControlDirectory("relative/control").problem, "not a path from /");
    std::filesystem::remove_all(scratch);
}

class SshCommandTest : public StandInTest {
  protected:
    void SetUp() override {
        StandInTest::SetUp();
        recorded_ = Scratch() + "/ssh-words";
        fakeSsh_ = Scratch() + "/fake-ssh";
        WriteScript(fakeSsh_,
                    "{ echo \"cwd=$(pwd)\"; for word; do printf '%s\\n' \"$word\"; done; } >'" +
                        recorded_ +
                        "'\necho 'ssh: connect to host hostx: Connection refused' >&2\n"
                        "exit 255\n");
    }
    // The words ssh was given, "" when it was not run.
    std::string Recorded() const { return ReadFile(recorded_); }
    Words Environment(const Words& more) const {
        Words environment = {"QUILLWIRE_SERVER=hostx", "QUILLWIRE_SSH=" + fakeSsh_,
                             "PATH=/usr/bin:/bin"};
        environment.insert(environment.end(), more.begin(), more.end());
        return environment;
    }
    std::string recorded_;
    std::string fakeSsh_;
};

// The documented example works as written: "~" is the home directory, not a directory
// named "~" in the working directory.
TEST_F(SshCommandTest, TheDocumentedOptionsReachSshWithTheHomeDirectory) {
    ChildOptions options;
    options.environment =
        Environment({"QUILLWIRE_SSH_OPTIONS=-F ~/.config/quillwire/ssh_config -p 2222"});
    const ChildResult result = UserList(options);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("userlist: hostx: connection refused"), std::string::npos)
        << result.err;
    EXPECT_NE(Recorded().find("\n-F\n" + Home() + "/.config/quillwire/ssh_config\n-p\n2222\n--\n"),
              std::string::npos)
        << Recorded();
    // Run from /, so nothing ssh reads by a relative name comes from the file directory.
    EXPECT_TRUE(Recorded().starts_with("cwd=/\n")) << Recorded();
}

// ssh is never run when a setting asks for an option that could undo a fixed one; the one
// line names it.
TEST_F(SshCommandTest, AForbiddenOptionStopsBothStandInsBeforeSsh) {
    for (const char* setting :
         {"-A", "-p 22 -X", "-e ~", "-S /tmp/s", "-M", "-o BatchMode=no", "-F cfg"}) {
        SCOPED_TRACE(setting);
        ChildOptions options;
        options.environment = Environment({std::string("QUILLWIRE_SSH_OPTIONS=") + setting});
        const ChildResult list = UserList(options);
        EXPECT_EQ(list.status, 1);
        EXPECT_TRUE(list.err.starts_with("userlist: QUILLWIRE_SSH_OPTIONS: ")) << list.err;
        EXPECT_EQ(list.err.find('\n'), list.err.size() - 1) << list.err;
        EXPECT_EQ(list.out, "");
        const ChildResult send = Send({"hello", "hostx/bob"}, options);
        EXPECT_EQ(send.status, 1);
        EXPECT_TRUE(
            send.err.starts_with("Message not sent to bob on hostx: QUILLWIRE_SSH_OPTIONS: "))
            << send.err;
        EXPECT_EQ(Recorded(), "");
    }
}

// With "." or an empty entry on the PATH, an ssh planted in the working directory (the
// program's file directory, perhaps shared) is not run, and neither is a relative setting.
TEST_F(SshCommandTest, NoSshIsTakenFromTheWorkingDirectory) {
    const std::string planted = Scratch() + "/planted";
    WriteScript(Scratch() + "/ssh", "touch '" + planted + "'\n");
    WriteScript(Scratch() + "/myssh", "touch '" + planted + "'\n");
    char* was = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(Scratch().c_str()), 0);
    const std::vector<Words> settings = {
        {"QUILLWIRE_SERVER=hostx", "PATH=:/nonexistent"},
        {"QUILLWIRE_SERVER=hostx", "PATH=.:/nonexistent"},
        {"QUILLWIRE_SERVER=hostx", "PATH=/nonexistent::"},
        {"QUILLWIRE_SERVER=hostx", "PATH=.", "QUILLWIRE_SSH=myssh"},
        {"QUILLWIRE_SERVER=hostx", "PATH=/bin", "QUILLWIRE_SSH=./myssh"},
    };
    for (const Words& environment : settings) {
        SCOPED_TRACE(::testing::PrintToString(environment));
        ChildOptions options;
        options.environment = environment;
        const ChildResult list = UserList(options);
        EXPECT_EQ(list.status, 1);
        EXPECT_NE(list.err.find("userlist: "), std::string::npos);
        const ChildResult send = Send({"hello", "hostx/bob"}, options);
        EXPECT_EQ(send.status, 1);
        EXPECT_TRUE(send.err.starts_with("Message not sent to bob on hostx: ")) << send.err;
        EXPECT_FALSE(std::filesystem::exists(planted));
    }
    EXPECT_EQ(chdir(was), 0);
    free(was);
}

// A control directory under a parent another user can write is not shared, and ssh is told
// so; under a safe one it is, by its resolved path.
TEST_F(SshCommandTest, TheControlDirectoryIsSharedOnlyOnASafePath) {
    const std::string open = Scratch() + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    const std::string safe = Scratch() + "/safe";
    ChildOptions options;
    options.environment = Environment({"QUILLWIRE_SSH_CONTROL_DIR=" + open + "/control"});
    ChildResult result = UserList(options);
    EXPECT_NE(result.err.find(open + "/control: its parent " + open +
                              " can be written by others; connections are not shared"),
              std::string::npos)
        << result.err;
    EXPECT_NE(Recorded().find("\nControlPath=none\n"), std::string::npos) << Recorded();
    options.environment = Environment({"QUILLWIRE_SSH_CONTROL_DIR=" + safe});
    result = UserList(options);
    EXPECT_EQ(result.err.find("not shared"), std::string::npos) << result.err;
    EXPECT_NE(Recorded().find("\nControlPath=" + safe + "/%C\n"), std::string::npos) << Recorded();
}

// A hostile host's listing: whatever bytes it sends, none from 0x80 to 0x9F is passed on.
TEST_F(SshCommandTest, AHostileListingBringsNoC1Byte) {
    WriteScript(fakeSsh_,
                "printf 'quillwire-userlist 1\\r\\nUser Information for Server hostx\\r\\n"
                "Connection  User Name        Login Time\\r\\n"
                "----------  ---------------  ----------------\\r\\n\\r\\n"
                "pts/1       jos\\303\\251             2026-12-23 09:14\\r\\n"
                "pts/2       a\\302\\2332J\\302\\233H          \\r\\n"
                "pts/3       b\\2332J\\233H            \\r\\n"
                "pts/4       \\342\\224\\200\\342\\224\\200             \\r\\n'\n");
    ChildOptions options;
    options.environment = Environment({});
    const ChildResult result = UserList(options);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(HoldsC1Byte(result.out)) << ::testing::PrintToString(result.out);
    EXPECT_NE(result.out.find("pts/1       jos\xC3\xA9 "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("pts/2       a?2J?H "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("pts/3       b?2J?H "), std::string::npos) << result.out;
}

// A SEND stopped while ssh runs leaves no ssh behind to deliver the message after all,
// though ssh has a process group of its own that the stop does not reach.
TEST_F(SshCommandTest, StoppingSendEndsItsSsh) {
    const std::string sshPid = Scratch() + "/ssh-pid";
    WriteScript(fakeSsh_, "echo $$ >'" + sshPid + ".part'\nmv '" + sshPid + ".part' '" + sshPid +
                              "'\nexec sleep 300\n");
    ChildOptions options;
    options.environment = Environment({});
    const pid_t send = Start(QW_SEND_PROGRAM, {"hello", "hostx/bob"}, options);
    ASSERT_TRUE(qw::test::Eventually([&] { return !ReadFile(sshPid).empty(); }));
    const int ssh = std::stoi(ReadFile(sshPid));
    ASSERT_TRUE(qw::test::ProcessRunning(ssh));
    ASSERT_EQ(kill(send, SIGTERM), 0);
    EXPECT_EQ(Finish(send).status, 128 + SIGTERM);
    EXPECT_TRUE(qw::test::Eventually([&] { return !qw::test::ProcessRunning(ssh); }))
        << "ssh " << ssh << " still runs";
    if (qw::test::ProcessRunning(ssh)) kill(ssh, SIGKILL);
}

}  // namespace
}  // namespace qw::test
