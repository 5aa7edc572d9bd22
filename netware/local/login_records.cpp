#include "netware/local/login_records.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utmpx.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/environment/environment_names.hpp"
#include "base/process/process.hpp"
#include "base/unique_fd/unique_fd.hpp"
#include "netware/local/logind_sessions.hpp"

namespace qw::netware {
namespace {

template <std::size_t N>
std::string FixedField(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Whether the file path names can be read; false, with the reason, when it cannot.
bool NamedFileReadable(const char* path, std::string& problem) {
    struct stat info {};
    if (stat(path, &info) != 0) {
        problem = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// A shared lock on the file, tried until it is given or the wait is over: a writer holds
// the lock for the time of one record, so a longer hold is a stuck or hostile process, which
// the C library's own reader also stops waiting for. Steps of a growing length up to a tenth
// of a second keep the wait idle. False only when the lock stayed held; a file system that
// gives no locks is read as it always was.
bool SharedLockWithin(int fd, std::chrono::milliseconds wait) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    const auto deadline = base::DeadlineClock::now() + wait;
    base::DeadlineClock::duration step = std::chrono::milliseconds(1);
    for (;;) {
        if (fcntl(fd, F_SETLK, &lock) == 0) return true;
        if (errno != EACCES && errno != EAGAIN && errno != EINTR) return true;
        const auto now = base::DeadlineClock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min(step, deadline - now));
        step = std::min<base::DeadlineClock::duration>(step * 2, std::chrono::milliseconds(100));
    }
}

// The file read in large pieces under one shared lock, as the C library would read it
// record by record (taking and giving back the lock, with a timer, for every one: eight
// system calls a record, 80 000 for ten thousand logins). Whole records only: a torn tail is
// no login. Nothing when the file cannot be opened (the system's own missing: nobody). A
// lock not given within the wait: read without it, and `problem` says so.
std::vector<LoginRecord> UtmpLogins(const char* path, std::chrono::milliseconds lockWait,
                                    std::string& problem) {
    std::vector<LoginRecord> logins;
    const UniqueFd file(open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    // Only a plain file holds records; what it held when the lock was taken is read.
    if (!file.Valid() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return logins;
    if (!SharedLockWithin(file.Get(), lockWait)) {
        problem = std::string(path) + ": held locked by another process; read without the lock";
    }
    // Records per read, no more than the file held (and one written since): room for 256,
    // zeroed, was 24 pages touched at every start, for the few records a system has.
    const auto fileSize = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    const std::size_t kPiece = std::min<std::size_t>(256, fileSize / sizeof(utmpx) + 1);
    std::vector<utmpx> piece(kPiece);
    auto* bytes = reinterpret_cast<char*>(piece.data());
    std::size_t held = 0;  // bytes in the piece
    for (;;) {
        const ssize_t got = read(file.Get(), bytes + held, kPiece * sizeof(utmpx) - held);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        held += static_cast<std::size_t>(got);
        const std::size_t whole = held / sizeof(utmpx);
        for (std::size_t i = 0; i < whole; ++i) {
            if (IsUserLogin(piece[i])) logins.push_back(RecordFromEntry(piece[i]));
        }
        held -= whole * sizeof(utmpx);
        std::memmove(bytes, bytes + whole * sizeof(utmpx), held);
    }
    return logins;  // the lock goes with the descriptor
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

LoginRecords ReadLoginRecords(std::chrono::milliseconds lockWait) {
    LoginRecords records;
    if (const char* path = secure_getenv(environment::kRecords); path != nullptr && *path != '\0') {
        if (NamedFileReadable(path, records.problem)) {
            records.logins = UtmpLogins(path, lockWait, records.problem);
        }
        return records;
    }
    records.logins = UtmpLogins(_PATH_UTMPX, lockWait, records.problem);
    if (!LogindRuns()) return records;
    LoginRecords sessions = LogindSessions();
    if (!sessions.problem.empty()) {
        if (!records.problem.empty()) records.problem += "; ";
        records.problem += sessions.problem;
    }
    records.logins = MergeLoginRecords(std::move(sessions.logins), records.logins);
    return records;
}

}  // namespace qw::netware
