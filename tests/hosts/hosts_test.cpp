/*
 * Gives each test a scratch directory, a network of hosts built in it and terminals on request,
 * released in reverse order.
 */
#include "tests/hosts/hosts_test.hpp"

#include <stdlib.h>

#include <filesystem>

namespace qw::test {

namespace fs = std::filesystem;

void HostsTest::SetUp() {
    if (const std::string why = WhyNoHosts(); !why.empty()) GTEST_SKIP() << why;
    std::string pattern = (fs::temp_directory_path() / "qw-hosts-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    network = std::make_unique<TestNetwork>(scratch);
    ASSERT_TRUE(network->Up()) << "the test hosts did not come up";
}

void HostsTest::TearDown() {
    terminals_.clear();
    // The network's destructor reads the prefix file under scratch, so it must run before the
    // directory goes.
    network.reset();
    std::error_code ignored;
    if (!scratch.empty()) fs::remove_all(scratch, ignored);
}

PtyPair& HostsTest::NewTerminal(unsigned owner) {
    // Held by pointer, so references returned earlier stay valid when the vector grows.
    terminals_.push_back(std::make_unique<PtyPair>());
    terminals_.back()->GiveTo(owner);
    terminals_.back()->SetColumns(kWideTerminal);
    return *terminals_.back();
}

}  // namespace qw::test
