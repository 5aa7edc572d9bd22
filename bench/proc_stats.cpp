/*
 * Turns the text of a process's /proc files into CPU, wake-up and memory figures, and two such
 * samples into idle rates. SampleProcess walks the threads under task and adds up what the
 * per-thread helpers read, while the parsers work on text alone. A field that cannot be read comes
 * back as an empty optional and counts as 0 in the sums; a process whose status cannot be opened
 * leaves ok false. IdleBetween gives no rates from such a sample, so its callers check ok before
 * using the figures.
 */
#include "bench/proc_stats.hpp"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qw::bench {
namespace {

// Files in /proc report a size of 0, so the text is streamed to its end instead of being sized
// first.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// from_chars skips no blanks, hence the loop, and it stops at the first character that is no
// digit: "\t    3344 kB" gives 3344. Text without a leading number, or a number too big for long,
// gives nullopt.
std::optional<long> ParseLong(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    return value;
}

// One thread's CPU seconds: the scheduler's nanosecond count where the kernel keeps it,
// else the tick counts of stat.
std::optional<double> ThreadCpuSeconds(const std::filesystem::path& task) {
    if (auto text = ReadFile(task / "schedstat"))
        if (auto seconds = SchedstatCpuSeconds(*text)) return seconds;
    if (auto text = ReadFile(task / "stat")) return StatCpuSeconds(*text, sysconf(_SC_CLK_TCK));
    return std::nullopt;
}

std::optional<long> ThreadWakeups(const std::filesystem::path& task) {
    auto text = ReadFile(task / "status");
    if (!text) return std::nullopt;
    auto voluntary = StatusValue(*text, "voluntary_ctxt_switches");
    auto involuntary = StatusValue(*text, "nonvoluntary_ctxt_switches");
    // Both counts or none: a sum with one half missing would look like a valid, lower figure.
    if (!voluntary || !involuntary) return std::nullopt;
    return *voluntary + *involuntary;
}

}  // namespace

std::optional<long> StatusValue(std::string_view statusText, std::string_view key) {
    std::size_t at = 0;
    while (at < statusText.size()) {
        auto end = statusText.find('\n', at);
        if (end == std::string_view::npos) end = statusText.size();
        auto line = statusText.substr(at, end - at);
        // The key has to start the line and be followed by the colon. The length is tested first
        // so that line[key.size()] stays in range.
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ':')
            return ParseLong(line.substr(key.size() + 1));
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<double> StatCpuSeconds(std::string_view statText, long ticksPerSecond) {
    // The command name may hold blanks and parentheses: fields are counted after the last ')'.
    auto close = statText.rfind(')');
    if (close == std::string_view::npos || ticksPerSecond <= 0) return std::nullopt;
    std::istringstream fields(std::string(statText.substr(close + 1)));
    std::string field;
    long utime = 0, stime = 0;
    // Field 3 (state) is the first after ')'; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) utime = ParseLong(field).value_or(-1);
        if (number == 15) stime = ParseLong(field).value_or(-1);
    }
    // Text that ends before field 15 leaves the stream failed; a field that is no number was
    // stored as -1.
    if (!fields || utime < 0 || stime < 0) return std::nullopt;
    return static_cast<double>(utime + stime) / static_cast<double>(ticksPerSecond);
}

std::optional<double> SchedstatCpuSeconds(std::string_view schedstatText) {
    auto runtime = ParseLong(schedstatText);
    if (!runtime) return std::nullopt;
    return static_cast<double>(*runtime) / 1e9;
}

std::string LoadAverage() {
    const auto text = ReadFile("/proc/loadavg");
    if (!text) return "unknown";
    std::istringstream fields(*text);
    std::string one, five, fifteen;
    fields >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

ProcessSample SampleProcess(pid_t pid) {
    namespace fs = std::filesystem;
    ProcessSample sample;
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    auto status = ReadFile(proc / "status");
    if (!status) return sample;
    sample.peakRssKb = StatusValue(*status, "VmHWM").value_or(0);
    std::error_code error;
    // With the error code, a task directory that cannot be opened gives an empty loop instead of
    // an exception, and ok turns false below.
    for (const auto& task : fs::directory_iterator(proc / "task", error)) {
        sample.cpuSeconds += ThreadCpuSeconds(task.path()).value_or(0);
        sample.wakeups += ThreadWakeups(task.path()).value_or(0);
    }
    sample.ok = !error;
    return sample;
}

IdleFigures IdleBetween(const ProcessSample& before, const ProcessSample& after, double seconds) {
    IdleFigures idle;
    // The test on seconds also guards the two divisions.
    idle.ok = before.ok && after.ok && seconds > 0;
    if (!idle.ok) return idle;
    idle.seconds = seconds;
    idle.cpuPercent = 100.0 * (after.cpuSeconds - before.cpuSeconds) / seconds;
    idle.wakeups = after.wakeups - before.wakeups;
    idle.wakeupsPerSecond = static_cast<double>(idle.wakeups) / seconds;
    return idle;
}

}  // namespace qw::bench
