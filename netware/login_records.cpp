#include "netware/login_records.hpp"

#include <sys/stat.h>
#include <utmpx.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qw::netware {
namespace {

template <std::size_t N>
std::string FixedField(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Points the C library at the file the setting names; false, with the reason, when that
// file cannot be read.
bool SelectRecordsFile(std::string& problem) {
    const char* path = secure_getenv(kRecordsSetting);
    if (path == nullptr || *path == '\0') return true;
    struct stat info {};
    if (stat(path, &info) != 0) {
        problem = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    if (utmpxname(path) != 0) {
        problem = std::string(path) + ": cannot be used as login records";
        return false;
    }
    return true;
}

}  // namespace

bool IsUserLogin(const utmpx& entry) {
    return entry.ut_type == USER_PROCESS && entry.ut_user[0] != '\0';
}

LoginRecord RecordFromEntry(const utmpx& entry) {
    LoginRecord record;
    record.user = FixedField(entry.ut_user);
    record.line = FixedField(entry.ut_line);
    record.loginTime = entry.ut_tv.tv_sec;
    return record;
}

LoginRecords ReadLoginRecords() {
    LoginRecords records;
    if (!SelectRecordsFile(records.problem)) return records;
    setutxent();
    while (const utmpx* entry = getutxent()) {
        if (IsUserLogin(*entry)) records.logins.push_back(RecordFromEntry(*entry));
    }
    endutxent();
    return records;
}

}  // namespace qw::netware
