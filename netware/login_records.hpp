// Who is logged in where: the USER_PROCESS entries of the system's login records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct utmpx;

namespace qw::netware {

// Names another login-records file, for tests and administrators. A program running with
// more privileges than its user (SEND installed setgid) ignores it.
inline constexpr const char* kRecordsSetting = "QUILLWIRE_UTMP";

struct LoginRecord {
    std::string user;  // raw bytes of the login name
    std::string line;  // the terminal, relative to /dev as the records give it
    std::int64_t loginTime = 0;
};

// A user-process entry with a name; nothing for any other kind of entry.
bool IsUserLogin(const utmpx& entry);
LoginRecord RecordFromEntry(const utmpx& entry);

struct LoginRecords {
    std::vector<LoginRecord> logins;
    std::string problem;  // why the named file could not be read; "" when all is well
};

// The file the setting names, else the system's own records. A missing or empty file means
// nobody is logged in (a container has no records).
LoginRecords ReadLoginRecords();

}  // namespace qw::netware
