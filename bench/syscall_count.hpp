// System calls a running process makes over a stretch of work, counted by strace attached to
// it (strace -c). Tracing slows the process, so nothing timed runs while it is attached.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qw::bench {

class SyscallCount {
  public:
    // Attaches to pid; Attached() is false when strace is missing or could not attach.
    explicit SyscallCount(pid_t pid);
    ~SyscallCount();
    SyscallCount(const SyscallCount&) = delete;
    SyscallCount& operator=(const SyscallCount&) = delete;

    bool Attached() const { return attached_; }
    // Detaches and returns the calls made since attaching.
    std::optional<long> Finish();

  private:
    pid_t tracer_ = -1;
    bool attached_ = false;
    std::string output_;
};

// The total of calls in strace -c's summary table.
std::optional<long> SummaryTotalCalls(std::string_view summary);

// The calls of each system call in that table (the total left out).
std::map<std::string, long> SummaryCallsByName(std::string_view summary);

}  // namespace qw::bench
