// Hosts of a test's own: network namespaces a (the client) and b, c, d (servers with sshd,
// d without the stand-ins), made by test_hosts.sh at the start and removed at the end.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_run.hpp"
#include "tests/support/pty_pair.hpp"
#include "tests/support/records_file.hpp"

namespace qw::test {

// The accounts the servers' own passwd files hold.
inline constexpr unsigned kBob = 2001, kBea = 2002, kCarol = 2003;
// Wide enough that a message comes as one row, so it can be compared byte for byte.
inline constexpr int kWideTerminal = 400;

// Why hosts cannot be made here, or "" when they can.
std::string WhyNoHosts();

class TestNetwork {
  public:
    explicit TestNetwork(const std::string& directory);  // brings the hosts up
    ~TestNetwork();                                      // and down, whatever happened
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    bool Up() const { return up_; }
    std::string Namespace(const std::string& host) const;  // "a" .. "d"
    // The settings a user on a has to reach the servers: ssh configuration, known_hosts,
    // key, HOME and the directory of the shared connections, all of the test's own.
    std::map<std::string, std::string> ClientEnvironment() const;
    void DescribeLogins(const std::string& host, const std::vector<TestLogin>& logins) const;
    void StopHost(const std::string& host) const;  // ends every process on it
    // Stops (or continues) every process on it: its sshd still has connections taken by the
    // system, and answers none, as a hung host does.
    void FreezeHost(const std::string& host, bool frozen) const;
    // The processes on the host whose command name is `name` ("ssh", "sshd").
    int ProcessesNamed(const std::string& host, const std::string& name) const;

    // Runs a stand-in on host a with the client environment plus `extra`.
    ChildResult RunOnA(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& extra = {}) const;
    // The established connections from a to the address (ss's count).
    int ConnectionsTo(const std::string& address) const;

    std::string directory;

  private:
    bool up_ = false;
};

// The text under the header of the one message in received (its rows joined by "\n"), when
// the header is that of a message from root, logged in by ssh on `host` ("hostb"), sent
// from root on host a.
std::optional<std::string> RemoteMessageText(const std::string& received, const std::string& host);

}  // namespace qw::test
