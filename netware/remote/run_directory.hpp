// What one run of the program keeps of its connections to other hosts: the shared
// connections it opened, ended with the run, and the hosts that did not answer, so that
// its further sends there fail at once rather than each wait out the timeout again.
#pragma once

#include <string>

#include "netware/remote/ssh_settings.hpp"

namespace qw::netware {

// userlist --end-run: what the program runs last, when a run has ended.
inline constexpr const char* kEndRunWord = "--end-run";

// Whether an earlier command of this run found host silent; false outside a run.
bool KnownSilent(const SshSettings& settings, const std::string& host);
// Remembers for the rest of the run that host did not answer.
void MarkSilent(const SshSettings& settings, const std::string& host);

// Ends every shared connection of the run (ssh -O exit, which also ends its session on the
// other host) and removes the run's directory. Nothing outside a run.
void EndRun(const SshSettings& settings);

}  // namespace qw::netware
