// The process that holds a host's serving session for a run (see run_session.hpp).
#pragma once

#include <string>

#include "base/unique_fd/unique_fd.hpp"
#include "netware/remote/ssh_settings.hpp"

namespace qw::netware {

// Serves the requests that come to the listening socket at socketPath over one ssh session
// to server, one after another, until the session ends, the run's end asks it to, or no
// request has come for the connection's persist time. Called in a process of its own.
void ServeRunSession(const SshSettings& settings, const std::string& server,
                     const std::string& socketPath, UniqueFd listener, int deadlineSeconds);

}  // namespace qw::netware
