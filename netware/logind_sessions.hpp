// Who is logged in where according to systemd-logind, read through libsystemd's sd-login.
#pragma once

#include "netware/login_records.hpp"

namespace qw::netware {

// Whether the system keeps its sessions in logind: it was booted with systemd. A build
// without libsystemd never finds it so.
bool LogindRuns();

// logind's sessions that have a terminal and are not closing, as login records; the problem
// says why the sessions could not be listed.
LoginRecords LogindSessions();

}  // namespace qw::netware
