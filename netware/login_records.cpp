#include "netware/login_records.hpp"

#include <sys/stat.h>
#include <utmpx.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "netware/logind_sessions.hpp"

namespace qw::netware {
namespace {

template <std::size_t N>
std::string FixedField(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Points the C library at the file path names; false, with the reason, when that file
// cannot be read.
bool SelectRecordsFile(const char* path, std::string& problem) {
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

std::vector<LoginRecord> UtmpLogins() {
    std::vector<LoginRecord> logins;
    setutxent();
    while (const utmpx* entry = getutxent()) {
        if (IsUserLogin(*entry)) logins.push_back(RecordFromEntry(*entry));
    }
    endutxent();
    return logins;
}

}  // namespace

bool IsUserLogin(const utmpx& entry) {
    return entry.ut_type == USER_PROCESS && entry.ut_user[0] != '\0';
}

std::string_view RelativeToDev(std::string_view line) {
    constexpr std::string_view kDevPrefix = "/dev/";
    if (line.starts_with(kDevPrefix)) line.remove_prefix(kDevPrefix.size());
    return line;
}

LoginRecord RecordFromEntry(const utmpx& entry) {
    LoginRecord record;
    record.user = FixedField(entry.ut_user);
    record.line = FixedField(entry.ut_line);
    record.loginTime = entry.ut_tv.tv_sec;
    return record;
}

std::vector<LoginRecord> MergeLoginRecords(std::vector<LoginRecord> sessions,
                                           const std::vector<LoginRecord>& utmpRecords) {
    // By terminal, as both sources may write it: "pts/3" or "/dev/pts/3".
    std::unordered_map<std::string, std::size_t> sessionOn;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        sessionOn.try_emplace(std::string(RelativeToDev(sessions[i].line)), i);
    }
    for (const LoginRecord& record : utmpRecords) {
        const auto found = sessionOn.find(std::string(RelativeToDev(record.line)));
        if (found == sessionOn.end()) {
            sessions.push_back(record);
            continue;
        }
        LoginRecord& session = sessions[found->second];
        if (session.user == record.user && session.loginTime == 0) {
            session.loginTime = record.loginTime;
        }
    }
    return sessions;
}

LoginRecords ReadLoginRecords() {
    LoginRecords records;
    if (const char* path = secure_getenv(kRecordsSetting); path != nullptr && *path != '\0') {
        if (SelectRecordsFile(path, records.problem)) records.logins = UtmpLogins();
        return records;
    }
    records.logins = UtmpLogins();
    if (!LogindRuns()) return records;
    LoginRecords sessions = LogindSessions();
    records.problem = std::move(sessions.problem);
    records.logins = MergeLoginRecords(std::move(sessions.logins), records.logins);
    return records;
}

}  // namespace qw::netware
