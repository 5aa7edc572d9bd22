// DOS services on POSIX: guarded file routines that never fail or prompt, the clock, the
// environment and small utilities.
#include "console/dos_services.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>

#include "console/errors.hpp"
#include "console/keyboard_mouse.hpp"
#include "pc/machine/machine.hpp"

namespace qw {

namespace {

// A name the system may be asked about: not empty, no NUL inside (the system would see a
// shorter name than the caller meant), and within the platform's path limit.
bool AcceptableName(const std::string& name) {
    return !name.empty() && name.size() < PATH_MAX && name.find('\0') == std::string::npos;
}

char LowerLetter(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Creating a file fails with these only when a directory on its path is missing.
int CreationErrorNumber(int errnoValue) {
    if (errnoValue == ENOENT || errnoValue == ENOTDIR) return err::PathNotFound;
    return ErrorNumberFromErrno(errnoValue);
}

std::string TwoDigits(long long value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

void ChangeDirectory(const std::string& path) {
    if (!AcceptableName(path)) return;
    if (chdir(path.c_str()) != 0) return;  // the directory stays as it was
}

int FileExists(const std::string& name) {
    if (!AcceptableName(name)) return 0;
    struct stat info {};
    if (stat(name.c_str(), &info) != 0) return 0;
    return S_ISDIR(info.st_mode) ? 0 : -1;
}

void DeleteFile(const std::string& name) {
    if (FileExists(name) == 0) return;
    // A read-only file is kept, as the system it was written for keeps it; the mode bits
    // decide even for a superuser, whom access() would let through.
    struct stat info {};
    if (stat(name.c_str(), &info) != 0) return;
    const bool readOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (readOnly || access(name.c_str(), W_OK) != 0) return;
    if (unlink(name.c_str()) != 0) return;  // nothing changed: nothing to report
}

std::optional<UniqueFd> CreateNewFile(const std::string& name) {
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return UniqueFd(fd);
    if (errno == EEXIST) return std::nullopt;
    RaiseError(CreationErrorNumber(errno));
}

void ReadFromStart(const UniqueFd& file, const std::function<bool(std::string_view)>& consume) {
    if (lseek(file.Get(), 0, SEEK_SET) < 0) RaiseError(ErrorNumberFromErrno(errno));
    char buffer[8192];
    for (;;) {
        const ssize_t count = read(file.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) RaiseError(ErrorNumberFromErrno(errno));
        if (count == 0) return;
        if (!consume(std::string_view(buffer, static_cast<std::size_t>(count)))) return;
    }
}

std::int64_t FileSize(const UniqueFd& file) {
    struct stat info {};
    if (fstat(file.Get(), &info) != 0) return -1;
    return info.st_size;
}

bool DiskFullUnder(const UniqueFd& file) {
    struct statvfs disk {};
    return fstatvfs(file.Get(), &disk) == 0 && disk.f_bavail == 0;
}

int DosVersion() {
    return pc::TheMachine().dos.version;
}

void TimeString(std::string& buffer) {
    if (buffer.size() < 11) return;
    // The time of day alone: reading it for a clock display times nothing.
    const double seconds = pc::TheMachine().host().SecondsSinceMidnight();
    // Never negative: the conversion truncates to its floor, with no call into the maths library.
    const long long hundredths = static_cast<long long>(seconds * 100 + 1e-6);
    const std::string text = TwoDigits(hundredths / 360000 % 24) + ":" +
                             TwoDigits(hundredths / 6000 % 60) + ":" +
                             TwoDigits(hundredths / 100 % 60) + ":" + TwoDigits(hundredths % 100);
    buffer.replace(0, text.size(), text);
}

int MinInt(int a, int b) {
    return a <= b ? a : b;
}

int LastNonEmpty(const std::vector<std::string>& elements, int n) {
    const int last = static_cast<int>(elements.size()) - 1;
    for (int k = MinInt(n, last); k >= 1; --k) {
        if (!elements[static_cast<std::size_t>(k)].empty()) return k;
    }
    return 0;
}

void ReplaceChar(std::string& text, const std::string& find, const std::string& with) {
    if (text.empty() || find.empty() || with.empty()) return;
    const char target = LowerLetter(find[0]);
    for (char& c : text) {
        if (LowerLetter(c) == target) c = with[0];
    }
}

std::string Environ(const std::string& name) {
    const auto& environment = pc::TheMachine().dos.environment;
    const auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
}

std::string CommandLine() {
    return pc::TheMachine().dos.commandLine;
}

std::string CurrentDirectory() {
    std::string path(256, '\0');
    while (getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE || path.size() > 1 << 20) return {};
        path.resize(path.size() * 2);
    }
    path.resize(path.find('\0'));
    return path;
}

std::string DateString() {
    const pc::Date date = pc::TheMachine().ReadDate();
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month % 100, date.day % 100,
                  date.year % 10000);
    return text;
}

double Timer() {
    return std::floor(pc::TheMachine().ReadClock() * 100) / 100;
}

namespace {

constexpr double kClockResolution = 0.01;  // Timer counts hundredths

// The clock as Timer reads it, without marking timed work pending: a pause bounds its own
// waits, and must not leave the next wait for a key bounded by a tick.
double PauseClock(pc::Machine& machine) {
    return std::floor(machine.host().SecondsSinceMidnight() * 100) / 100;
}

}  // namespace

void Pause(double seconds) {
    TimedPause(seconds).Finish();
}

TimedPause::TimedPause(double seconds) : seconds_(seconds), start_(PauseClock(pc::TheMachine())) {}

double TimedPause::Elapsed() const {
    double elapsed = PauseClock(pc::TheMachine()) - start_;
    if (elapsed < 0) elapsed += 86400;  // the clock went past midnight
    return elapsed;
}

bool TimedPause::Over() {
    if (!over_) over_ = !TypedAheadKey().empty() || Elapsed() >= seconds_;
    return over_;
}

// One wait to the end; the clock's hundredth on top, so the end is not missed by the
// rounding of the clock and woken for again.
double TimedPause::Left() const {
    return over_ ? 0 : seconds_ - Elapsed() + kClockResolution;
}

void TimedPause::Finish() {
    while (!Over()) pc::TheMachine().IdleFor(Left());
}

}  // namespace qw
