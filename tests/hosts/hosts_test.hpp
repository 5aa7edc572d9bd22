// A test on the hosts of test_network.hpp: skipped with one line where they cannot be
// made, torn down at its end whatever happened.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/hosts/test_network.hpp"

namespace qw::test {

class HostsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    PtyPair& NewTerminal(unsigned owner);

    std::unique_ptr<TestNetwork> network;
    std::string scratch;

  private:
    std::vector<std::unique_ptr<PtyPair>> terminals_;
};

}  // namespace qw::test
