#include "netware/login_records.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utmpx.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/unique_fd/unique_fd.hpp"

namespace qw::netware {
namespace {

template <std::size_t N>
std::string FixedField(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// The file the setting names, else the system's own; empty, with the reason, when the
// named file cannot be read.
std::string RecordsFile(std::string& problem) {
    const char* path = secure_getenv(kRecordsSetting);
    if (path == nullptr || *path == '\0') return _PATH_UTMPX;
    struct stat info {};
    if (stat(path, &info) != 0) {
        problem = std::string(path) + ": " + std::strerror(errno);
        return "";
    }
    return path;
}

// The whole file in one read under one shared lock, as the C library would read it record
// by record (taking and giving back the lock, with a timer, for every one: eight system
// calls a record, 80 000 for ten thousand logins).
std::optional<std::string> ReadLocked(const std::string& path) {
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.Valid()) return std::nullopt;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    int locked = 0;
    do {
        locked = fcntl(file.Get(), F_SETLKW, &lock);
    } while (locked != 0 && errno == EINTR);
    struct stat info {};
    std::string bytes;
    // Only a plain file holds records; what it held when the lock was taken is read.
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;  // the lock goes with the descriptor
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
    const std::string path = RecordsFile(records.problem);
    if (path.empty()) return records;
    const std::optional<std::string> bytes = ReadLocked(path);
    if (!bytes) {
        // The system's records missing or closed means nobody can be seen logged in.
        if (path != _PATH_UTMPX) records.problem = path + ": " + std::strerror(errno);
        return records;
    }
    // Whole records only, as the C library reads them; a torn tail is no login.
    for (std::size_t at = 0; at + sizeof(utmpx) <= bytes->size(); at += sizeof(utmpx)) {
        utmpx entry{};
        std::memcpy(&entry, bytes->data() + at, sizeof entry);
        if (IsUserLogin(entry)) records.logins.push_back(RecordFromEntry(entry));
    }
    return records;
}

}  // namespace qw::netware
