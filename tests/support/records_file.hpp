// A login-records file of a test's own, written as struct utmpx records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qw::test {

struct TestLogin {
    std::string user;
    std::string line;
    std::int64_t loginTime = 1'700'000'000;
    short type = 7;  // USER_PROCESS
};

void WriteRecordsFile(const std::string& path, const std::vector<TestLogin>& logins);

}  // namespace qw::test
