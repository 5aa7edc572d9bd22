/*
 * Writes login records for a test to a file, and can hold a lock on such a file from a forked
 * child. The child reports over one pipe whether it got the lock, then waits on a second pipe
 * until the destructor closes it.
 */
#include "tests/support/records_file.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmpx.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace qw::test {
namespace {

// A value of N bytes or more is cut to N and has no terminating zero; a shorter one is padded with
// zeros.
template <std::size_t N>
void Fill(char (&field)[N], const std::string& value) {
    std::memset(field, 0, N);
    std::memcpy(field, value.data(), std::min(value.size(), N));
}

}  // namespace

void WriteRecordsFile(const std::string& path, const std::vector<TestLogin>& logins) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    int pid = 1000;
    for (const TestLogin& login : logins) {
        utmpx entry{};
        entry.ut_type = login.type;
        entry.ut_pid = pid++;
        Fill(entry.ut_line, login.line);
        Fill(entry.ut_user, login.user);
        // pid has already moved on: the first record has process 1000 and id "1001". The remainder
        // keeps the id to four digits.
        Fill(entry.ut_id, std::to_string(pid % 10000));
        entry.ut_tv.tv_sec = static_cast<decltype(entry.ut_tv.tv_sec)>(login.loginTime);
        out.write(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    if (!out) throw std::runtime_error("writing the records file failed");
}

// fcntl locks belong to a process and never conflict with its own, hence the child.
RecordsLockHolder::RecordsLockHolder(const std::string& path, short type) {
    int ready[2];
    if (pipe(ready) != 0) return;
    if (pipe(release_) != 0) {
        close(ready[0]);
        close(ready[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // While the child kept its own copy of this write end, its read below would never see the
        // end of the pipe.
        close(release_[1]);
        close(ready[0]);
        const int fd = open(path.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        // F_SETLK does not wait, so a conflicting lock is reported as 'n' at once.
        const char held = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1) _exit(1);
        char any = 0;
        while (read(release_[0], &any, 1) > 0) {
        }
        _exit(0);
    }
    // With the parent's write end closed, the read below returns even if the child dies without
    // answering.
    close(ready[1]);
    close(release_[0]);
    release_[0] = -1;
    char held = 'n';
    held_ = pid_ > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
    close(ready[0]);
}

// The pipe must be closed before the wait, or parent and child would wait for each other.
RecordsLockHolder::~RecordsLockHolder() {
    if (release_[1] >= 0) close(release_[1]);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

}  // namespace qw::test
