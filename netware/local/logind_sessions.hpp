// Who is logged in where according to systemd-logind, read through libsystemd's sd-login.
#pragma once

#include "netware/local/login_records.hpp"

namespace qw::netware {

// Whether the system keeps its sessions in logind: it was booted with systemd
// (/run/systemd/system is a directory). A build without libsystemd never finds it so.
bool LogindRuns();

// logind's sessions of users logged in at a terminal (none closing, no login screen), as
// login records; the problem says why the sessions could not be listed (libsystemd, loaded
// here the first time, among the reasons).
LoginRecords LogindSessions();

}  // namespace qw::netware
