/*
 * Turns the result of an ssh run into a short reason, and decides whether the failure counts as
 * silence of the other host. Both work from the run's flags, its exit status and the text ssh left
 * on standard error. Known messages are looked up in a table; an unknown one is quoted by its
 * first line.
 */
#include "netware/remote/ssh_failure.hpp"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "netware/local/terminal_text.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kQuotedCap = 100;
// Batch mode cannot ask for a passphrase: a key needs an agent or none.
constexpr std::string_view kLoginRefused =
    "login refused (ssh found no key it may use without asking; see SEND(1))";

// Texts of ssh's own messages, most telling first (a changed key also says the
// verification failed).
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kKnownFailures = {{
    {"REMOTE HOST IDENTIFICATION HAS CHANGED",
     "host key has changed; not trusted (ask the host's administrator why)"},
    {"host key is known for", "host key unknown (not in known_hosts; see SEND(1))"},
    {"Host key verification failed", "host key not trusted (see SEND(1))"},
    {"Could not resolve hostname", "no such server (name not known)"},
    {"Connection timed out", "server not answering (timed out)"},
    {"Operation timed out", "server not answering (timed out)"},
    {"No route to host", "server not reachable"},
    {"Network is unreachable", "server not reachable"},
    {"Connection refused", "connection refused"},
    {"Permission denied", kLoginRefused},
    {"Too many authentication failures", kLoginRefused},
    {"Timeout, server not responding", "connection lost"},
    {"Connection reset", "connection lost"},
    {"Connection closed", "connection lost"},
    {"Broken pipe", "connection lost"},
}};

// The first line of what ssh said, made printable.
std::string FirstLine(const std::string& text) {
    // Leading line ends are skipped, so "\r\nbad\r\n" gives "bad". Without a later line end the
    // count is larger than the text, and substr takes the rest.
    const std::size_t start = text.find_first_not_of("\r\n");
    if (start == std::string::npos) return "";
    std::string line = text.substr(start, text.find_first_of("\r\n", start) - start);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    }
    return line.substr(0, kQuotedCap);
}

}  // namespace

std::string DescribeSshFailure(const SshRun& run, const std::string& program) {
    if (!run.started) {
        return "ssh cannot be run (" + std::string(std::strerror(run.startErrno)) + ")";
    }
    // Tested before the status, because a run killed at its deadline usually has 128 + 9 = 137
    // there, which says nothing about the remote side.
    if (run.timedOut) return "no answer in time";
    if (run.status == kSshFailed) {
        // The table's order decides, not the order within the text, so a specific reason must
        // stand above a general one that can appear with it.
        for (const auto& [text, reason] : kKnownFailures) {
            if (run.err.find(text) != std::string::npos) return std::string(reason);
        }
        const std::string said = FirstLine(run.err);
        return said.empty() ? "ssh failed" : "ssh failed: " + said;
    }
    // A shell gives 127 for a command it cannot find and 126 for one it cannot execute, and ssh
    // passes that status on.
    if (run.status == 126 || run.status == 127) return program + " is not installed there";
    return "no answer from " + program + " there";
}

bool ShowsSilence(const SshRun& run) {
    if (run.timedOut) return true;
    // Standard error also carries what the remote command wrote, so the texts below count only
    // when ssh itself failed. A refused connection is no silence: the host did answer.
    if (run.status != kSshFailed) return false;
    for (const std::string_view said :
         {"Connection timed out", "Operation timed out", "Timeout, server not responding"}) {
        if (run.err.find(said) != std::string::npos) return true;
    }
    return false;
}

}  // namespace qw::netware
