// A scratch directory with a login-records file of the test's own, real terminals to
// describe in it, and the built stand-ins run against them.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_run.hpp"
#include "tests/support/pty_pair.hpp"
#include "tests/support/received_message.hpp"
#include "tests/support/records_file.hpp"

namespace qw::test {

struct Account {
    std::string name;
    uid_t uid = 0;
};

Account Me();
std::optional<Account> SomeoneElse();  // an account other than Me()
std::string ShortHost();
std::string CanonicalHost();  // the fully qualified name where one is known, in capitals
bool CanGiveAwayTerminals();  // root can hand a terminal to another account

class StandInTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void DescribeLogins(const std::vector<TestLogin>& logins);
    const std::string& RecordsPath() const { return recordsPath_; }
    // Points the programs' setting elsewhere (by default it names RecordsPath()).
    void UseRecordsFile(const std::string& path) { recordsSetting_ = path; }

    PtyPair& NewTerminal();

    // Runs program with the records setting pointing at this test's file and TZ=UTC.
    ChildResult Run(const std::string& program, const std::vector<std::string>& arguments,
                    ChildOptions options = {});
    // As the program runs SEND: the message in code page 437.
    ChildResult Send(const std::vector<std::string>& arguments, ChildOptions options = {});
    // As a user runs it from a shell: the message in the locale's character set.
    ChildResult SendByHand(const std::vector<std::string>& arguments, const std::string& locale,
                           ChildOptions options = {});
    ChildResult UserList(ChildOptions options = {});
    // userlist with its standard output sent to the file `output` (such as /dev/full).
    ChildResult UserListWritingTo(const std::string& output);
    // Runs program without waiting for it; Finish waits and gives what it wrote.
    pid_t Start(const std::string& program, const std::vector<std::string>& arguments,
                ChildOptions options = {});
    ChildResult Finish(pid_t pid);
    const std::string& Scratch() const { return scratch_; }
    // A copy of SEND in Scratch(), root:tty 2755 as a package installs it; empty where the
    // scratch directory ignores the set-group-ID bit.
    std::string InstallSetgidSend() const;

  private:
    ChildOptions WithSettings(const std::string& program, const std::vector<std::string>& arguments,
                              ChildOptions options);
    std::string scratch_;
    std::string recordsPath_;
    std::string recordsSetting_;
    std::vector<std::unique_ptr<PtyPair>> terminals_;
};

// The header a message from Me() on this host shows, its clock written HH:MM; from another
// host it names the claimed reply address.
std::string ExpectedHeader(const std::string& senderTerminal = "",
                           const std::string& claimedFrom = "");

// The text under the header of the one message that received holds, each row without its
// indent and the rows joined by "\n", when it has the form of a message from Me() (see
// ParseReceived).
std::optional<std::string> MessageText(const std::string& received,
                                       const std::string& senderTerminal = "",
                                       const std::string& claimedFrom = "");

}  // namespace qw::test
