// What the kernel counts for a running process: CPU time, context switches, peak memory.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace qw::bench {

struct ProcessSample {
    double cpuSeconds = 0;  // user + system, summed over the threads
    long wakeups = 0;       // voluntary + involuntary context switches, summed over the threads
    long peakRssKb = 0;     // VmHWM
    bool ok = false;        // false: the process was gone
};

ProcessSample SampleProcess(pid_t pid);
// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
std::string LoadAverage();

// Parsers over the text of the /proc files, apart from the reading so they can be checked.
std::optional<long> StatusValue(std::string_view statusText, std::string_view key);
std::optional<double> StatCpuSeconds(std::string_view statText, long ticksPerSecond);
std::optional<double> SchedstatCpuSeconds(std::string_view schedstatText);

struct IdleFigures {
    double cpuPercent = 0;  // of one core
    double wakeupsPerSecond = 0;
    long wakeups = 0;
    double seconds = 0;  // how long the process was watched
    bool ok = false;
};

IdleFigures IdleBetween(const ProcessSample& before, const ProcessSample& after, double seconds);

}  // namespace qw::bench
