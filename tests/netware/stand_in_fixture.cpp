/*
 * Gives each test a scratch directory with its own login records, and runs the built programs
 * against that file instead of the system's. SetUp creates the directory and an empty set of
 * logins; a test then opens terminals, describes them as logins, runs a program and compares what
 * the terminals received. Every run or start passes through WithSettings, which adds the records
 * path and the time zone to the child's environment. The free functions work out what this machine
 * should show, such as account, host names and message header, so that expectations need no fixed
 * names.
 */
#include "tests/netware/stand_in_fixture.hpp"

#include <gtest/gtest.h>
#include <netdb.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <filesystem>

namespace qw::test {

void StandInTest::SetUp() {
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards. If
    // it fails, the assertion leaves SetUp early and the test body does not run.
    std::string pattern = ::testing::TempDir() + "qw_netware_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    recordsPath_ = scratch_ + "/utmp";
    // Kept apart from recordsPath_ so that UseRecordsFile can point the programs elsewhere while
    // DescribeLogins still writes the test's own file.
    recordsSetting_ = recordsPath_;
    DescribeLogins({});
}

void StandInTest::TearDown() {
    terminals_.clear();
    std::filesystem::remove_all(scratch_);
}

void StandInTest::DescribeLogins(const std::vector<TestLogin>& logins) {
    WriteRecordsFile(recordsPath_, logins);
}

// The terminals are held by pointer, so a reference returned earlier stays valid when the vector
// grows. It ends with TearDown, which clears them.
PtyPair& StandInTest::NewTerminal() {
    terminals_.push_back(std::make_unique<PtyPair>());
    return *terminals_.back();
}

ChildOptions StandInTest::WithSettings(const std::string& program,
                                       const std::vector<std::string>& arguments,
                                       ChildOptions options) {
    // An argv set by the caller is replaced, while environment entries from the caller are kept
    // and added to.
    options.argv = {program};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.environment.push_back("QUILLWIRE_UTMP=" + recordsSetting_);
    options.environment.push_back("TZ=UTC");
    return options;
}

ChildResult StandInTest::Run(const std::string& program, const std::vector<std::string>& arguments,
                             ChildOptions options) {
    return RunChild(WithSettings(program, arguments, std::move(options)), scratch_);
}

pid_t StandInTest::Start(const std::string& program, const std::vector<std::string>& arguments,
                         ChildOptions options) {
    return StartChild(WithSettings(program, arguments, std::move(options)), scratch_);
}

ChildResult StandInTest::Finish(pid_t pid) {
    return WaitForChild(pid, scratch_);
}

std::string StandInTest::InstallSetgidSend() const {
    struct statvfs volume {};
    // A nosuid mount would ignore the set-group-ID bit. A failed statvfs also gives the empty
    // string, so callers must check for it before running the result.
    if (statvfs(scratch_.c_str(), &volume) != 0 || (volume.f_flag & ST_NOSUID) != 0) return "";
    constexpr gid_t kTtyGroup = 5;
    // If the test already ran in the tty group, the set-group-ID bit would change nothing and the
    // test would prove nothing.
    EXPECT_NE(getgid(), kTtyGroup);
    std::string installed = scratch_ + "/SEND";
    // copy_file throws if the target exists, so this can be called once per test.
    std::filesystem::copy_file(QW_SEND_PROGRAM, installed);
    EXPECT_EQ(chown(installed.c_str(), 0, kTtyGroup), 0);
    // The mode is set after chown because changing the owner of an executable can clear its
    // set-group-ID bit.
    EXPECT_EQ(chmod(installed.c_str(), 02755), 0);
    return installed;
}

ChildResult StandInTest::Send(const std::vector<std::string>& arguments, ChildOptions options) {
    options.environment.push_back("QUILLWIRE_CHARSET=CP437");  // as the program runs it
    return Run(QW_SEND_PROGRAM, arguments, std::move(options));
}

ChildResult StandInTest::SendByHand(const std::vector<std::string>& arguments,
                                    const std::string& locale, ChildOptions options) {
    // LC_ALL overrides LANG and the other LC_ variables, so the locale named here wins over
    // whatever the test was started with.
    options.environment.push_back("LC_ALL=" + locale);
    return Run(QW_SEND_PROGRAM, arguments, std::move(options));
}

ChildResult StandInTest::UserList(ChildOptions options) {
    return Run(QW_USERLIST_PROGRAM, {}, std::move(options));
}

ChildResult StandInTest::UserListWritingTo(const std::string& output) {
    // After `-c script`, the first argument becomes $0 and the next $1, so both paths reach the
    // shell as data and need no escaping. exec puts userlist in the shell's place, so the result
    // is its own.
    return Run("/bin/sh", {"-c", "exec \"$0\" > \"$1\"", QW_USERLIST_PROGRAM, output});
}

Account Me() {
    const passwd* account = getpwuid(getuid());
    // A user ID without a passwd entry, as in some containers, goes by its number: 1000 becomes
    // "1000".
    if (account == nullptr) return {std::to_string(getuid()), getuid()};
    return {account->pw_name, account->pw_uid};
}

std::optional<Account> SomeoneElse() {
    for (const char* name : {"nobody", "daemon", "root"}) {
        const passwd* account = getpwnam(name);
        if (account != nullptr && account->pw_uid != getuid()) {
            return Account{account->pw_name, account->pw_uid};
        }
    }
    return std::nullopt;
}

std::string ShortHost() {
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte is left out of the size and stays zero, so the name is terminated even if it
    // was cut.
    gethostname(name, sizeof name - 1);
    const std::string host = name;
    // Without a dot, find gives npos and substr keeps the whole name.
    return host.substr(0, host.find('.'));
}

std::string CanonicalHost() {
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    std::string canonical = name;
    if (getaddrinfo(name, nullptr, &hints, &found) == 0) {
        // getaddrinfo puts the canonical name in the first result only. It is copied into the
        // string before the list is freed; if the lookup fails, the plain host name stands.
        if (found->ai_canonname != nullptr) canonical = found->ai_canonname;
        freeaddrinfo(found);
    }
    // The cast to unsigned char matters: toupper is undefined for negative values other than EOF.
    for (char& c : canonical) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return canonical;
}

bool CanGiveAwayTerminals() {
    return geteuid() == 0 && SomeoneElse().has_value();
}

std::string ExpectedHeader(const std::string& senderTerminal, const std::string& claimedFrom) {
    std::string header = "Message from " + Me().name + "@" + ShortHost();
    if (!senderTerminal.empty()) header += " on " + senderTerminal;
    header += " at HH:MM";
    // From another host, the claim follows the clock.
    if (!claimedFrom.empty()) header += " (sent from " + claimedFrom + ", as the sender says)";
    return header + " ...";
}

std::optional<std::string> MessageText(const std::string& received,
                                       const std::string& senderTerminal,
                                       const std::string& claimedFrom) {
    return TextUnder(received, ExpectedHeader(senderTerminal, claimedFrom));
}

}  // namespace qw::test
