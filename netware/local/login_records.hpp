// Who is logged in where: systemd-logind's sessions where the system keeps them there, and
// the USER_PROCESS entries of the utmp login records.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct utmpx;

namespace qw::netware {

struct LoginRecord {
    std::string user;            // raw bytes of the login name
    std::string line;            // the terminal, relative to /dev as the records give it
    std::int64_t loginTime = 0;  // 0 when not known
    // As logind tells it; utmp keeps no such mark, so its records say false and "".
    bool remote = false;
    std::string remoteHost{};
};

// "pts/3" for "/dev/pts/3"; any other line as it is.
std::string_view RelativeToDev(std::string_view line);

// A user-process entry with a name; nothing for any other kind of entry.
bool IsUserLogin(const utmpx& entry);
LoginRecord RecordFromEntry(const utmpx& entry);

struct LoginRecords {
    std::vector<LoginRecord> logins;
    std::string problem;  // why a source could not be read; "" when all is well
};

// One list of logind's sessions and utmp's records: a utmp record for a terminal a session
// is on is that session (it gives only its login time, when logind gives none and names the
// same user); the others follow as they are.
std::vector<LoginRecord> MergeLoginRecords(std::vector<LoginRecord> sessions,
                                           const std::vector<LoginRecord>& utmpRecords);

// How long a utmp file's lock is waited for before the file is read without it: as long as
// the C library's own reader waits.
inline constexpr std::chrono::milliseconds kRecordsLockWait{10'000};

// The utmp file the setting names, alone; else the system's utmp records, with logind's
// sessions where the system was booted with systemd. A missing or empty utmp file means
// nobody is logged in there (a container has no records).
LoginRecords ReadLoginRecords(std::chrono::milliseconds lockWait = kRecordsLockWait);

}  // namespace qw::netware
