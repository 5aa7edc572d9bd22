#include "netware/login_records.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utmpx.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The file read in large pieces under one shared lock, as the C library would read it
// record by record (taking and giving back the lock, with a timer, for every one: eight
// system calls a record, 80 000 for ten thousand logins). Whole records only: a torn tail is
// no login. False (errno set) when the file cannot be opened.
bool ReadLocked(const std::string& path, std::vector<LoginRecord>& logins) {
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.Valid()) return false;
    struct stat info {};
    // Only a plain file holds records; what it held when the lock was taken is read.
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    while (fcntl(file.Get(), F_SETLKW, &lock) != 0 && errno == EINTR) {
    }
    constexpr std::size_t kPiece = 256;  // records per read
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
    return true;  // the lock goes with the descriptor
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
    // The system's records missing or closed means nobody can be seen logged in.
    if (!path.empty() && !ReadLocked(path, records.logins) && path != _PATH_UTMPX) {
        records.problem = path + ": " + std::strerror(errno);
    }
    return records;
}

}  // namespace qw::netware
