// DOS services and small utilities: guarded file routines that never fail, the file handles
// of a program's own files, the clock, the environment and command line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd/unique_fd.hpp"

namespace qw {

void ChangeDirectory(const std::string& path);
int FileExists(const std::string& name);  // -1 a file (not a directory) matches, else 0
// The one delete: a file goes, unless it is read-only (kept, as the system keeps it, even for
// a superuser); no file there, a directory or a failure leave everything as it was, and
// nothing is reported.
void DeleteFile(const std::string& name);

// A program's own file, for reading and writing, created only where nothing has the name
// yet, readable by its owner alone, never through a link planted at the name. Empty when the
// name is taken; any other failure raises the run-time error it stands for (a missing
// directory on the path: path not found).
std::optional<UniqueFd> CreateNewFile(const std::string& name);
// Everything in the file from its start, fed piece by piece to consume; stops when consume
// returns false. A failure raises its run-time error.
void ReadFromStart(const UniqueFd& file, const std::function<bool(std::string_view)>& consume);
// The file's size in bytes; -1 when the system cannot tell.
std::int64_t FileSize(const UniqueFd& file);
// Whether the disk the file is on has no room left for an ordinary user's writes.
bool DiskFullUnder(const UniqueFd& file);
int DosVersion();
void TimeString(std::string& buffer);  // "HH:MM:SS:hh" into the first 11 characters
int MinInt(int a, int b);
// Highest k <= n (1-based; element 0 unused) whose string is not empty; 0 when none.
int LastNonEmpty(const std::vector<std::string>& elements, int n);
void ReplaceChar(std::string& text, const std::string& find, const std::string& with);

std::string Environ(const std::string& name);  // "" when not defined
std::string CommandLine();                     // the argument text after the program name
std::string CurrentDirectory();
std::string DateString();    // "MM-DD-YYYY"
double Timer();              // seconds since midnight, hundredths; marks timed work pending
void Pause(double seconds);  // a key ends it early and is consumed

// A Pause taken in steps, so that a program can be waited for while it runs.
class TimedPause {
  public:
    explicit TimedPause(double seconds);
    bool Over();          // a key typed ends it here, and is consumed
    double Left() const;  // seconds to wait for its end
    void Finish();        // waits out what is left

  private:
    double Elapsed() const;

    double seconds_;
    double start_;
    bool over_ = false;
};

}  // namespace qw
