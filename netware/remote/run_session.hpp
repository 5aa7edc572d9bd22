// One serving session per host for the rest of a run of the program: the first SEND of the
// run to a host starts it (a process of its own holding `ssh HOST SEND --serve-run` over the
// run's shared connection, reached through a socket in the run's directory), and every
// SEND of the run hands its request to it instead of opening a session of its own. Each
// recipient is still one SEND, with its own status and report, and each request is still
// served there by a process of its own; only the session is shared, and only within the run
// (the run's directory is the user's alone).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "netware/remote/ssh_run.hpp"
#include "netware/remote/ssh_settings.hpp"

namespace qw::netware {

// The answer to the framed request from server's serving session, as a run of ssh would
// give it; nullopt where there is none to use (outside a run, or the host has no serving
// side), and the caller then runs a session of its own.
std::optional<SshRun> SendOverRunSession(const SshSettings& settings, const std::string& server,
                                         const std::string& frame, int deadlineSeconds);

// Whether a name in the run's directory is a serving session's socket.
bool IsRunSessionSocket(std::string_view name);

// Ends the serving session behind the socket, and with it its session on the other host;
// returns once it has gone (or after a few seconds).
void EndRunSession(const std::string& socket);

}  // namespace qw::netware
