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

// A lock (F_RDLCK or F_WRLCK) on the whole file, held by another process until the holder
// is dropped.
class RecordsLockHolder {
  public:
    RecordsLockHolder(const std::string& path, short type);
    ~RecordsLockHolder();
    RecordsLockHolder(const RecordsLockHolder&) = delete;
    RecordsLockHolder& operator=(const RecordsLockHolder&) = delete;
    bool Held() const { return held_; }

  private:
    int release_[2] = {-1, -1};  // the holder waits until this pipe is closed
    int pid_ = -1;
    bool held_ = false;
};

}  // namespace qw::test
