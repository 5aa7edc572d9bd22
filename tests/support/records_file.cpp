/*
 * Writes each given login as one raw utmpx struct, in order and in place of what the file held, so
 * code that reads login records can be run on made-up ones.
 */
#include "tests/support/records_file.hpp"

#include <utmpx.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace qw::test {
namespace {

template <std::size_t N>
void Fill(char (&field)[N], const std::string& value) {
    std::memset(field, 0, N);
    // A value of N bytes or more fills the field and leaves no terminating NUL; a shorter one is
    // padded with NULs.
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
        // The modulo keeps the text within the four bytes of ut_id.
        Fill(entry.ut_id, std::to_string(pid % 10000));
        entry.ut_tv.tv_sec = static_cast<decltype(entry.ut_tv.tv_sec)>(login.loginTime);
        out.write(reinterpret_cast<const char*>(&entry), sizeof entry);
    }
    if (!out) throw std::runtime_error("writing the records file failed");
}

}  // namespace qw::test
