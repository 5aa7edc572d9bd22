// What goes over the run's serving session of a host and over the socket each SEND of the
// run reaches it by. On the session (ssh's standard input and output):
//
//   quillwire-serve 1 LF                 once, from the serving side when it is ready
//   LENGTH LF REQUEST                    each request, framed as for SEND --serve
//   quillwire-served STATUS LENGTH LF OUTPUT
//                                        its answer: what SEND --serve said, its exit status
//
// On the socket, from a SEND: "send SERVER" LF and the request, or "end" LF; back to it:
// "ran STATUS TIMEDOUT OUTLENGTH ERRLENGTH" LF, the output and ssh's error, as a run of ssh
// would give them, or "unusable" LF when the host has no serving side (the SEND then runs
// its own session). LENGTH is decimal without leading zeros.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "netware/remote/ssh_run.hpp"

namespace qw::netware {

inline constexpr std::string_view kServeRunVersion = "quillwire-serve 1";
inline constexpr std::string_view kEndWord = "end";
inline constexpr std::string_view kUnusable = "unusable";

// A decimal length ended by LF at the start of text and the bytes it counts: nullopt while
// they have not all come; bad when it is no such length or larger than cap. consumed is set
// to the bytes taken.
struct Counted {
    std::optional<std::string> bytes;
    bool bad = false;
    std::size_t consumed = 0;
};
Counted TakeCounted(std::string_view text, std::size_t cap);

std::string EncodeServed(int status, std::string_view output);
struct Served {
    std::optional<int> status;  // set once the whole answer has come
    std::string output;
    bool bad = false;
    std::size_t consumed = 0;
};
Served TakeServed(std::string_view text, std::size_t cap);

std::string EncodeRunResult(const SshRun& run);
// nullopt for "unusable" or anything that is no result.
std::optional<SshRun> DecodeRunResult(std::string_view text);

// Where in text the line `line` ends (past its LF), when text holds it whole.
std::optional<std::size_t> PastLine(std::string_view text, std::string_view line);

}  // namespace qw::netware
