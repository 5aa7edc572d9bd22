// Why a run of ssh did not reach the remote stand-in, in a few words for one report line.
#pragma once

#include <string>

#include "netware/remote/ssh_run.hpp"

namespace qw::netware {

// ssh's exit status for its own failures; anything else is the remote command's.
inline constexpr int kSshFailed = 255;

// For a run that gave no answer of the remote stand-in. program names the stand-in
// ("SEND" or "userlist") for a remote that does not have it.
std::string DescribeSshFailure(const SshRun& run, const std::string& program);

// Whether the other host took the connection (or the attempt) and then said nothing: the
// connect timed out, the connection stopped answering, or the run's deadline passed.
bool ShowsSilence(const SshRun& run);

// For a host an earlier command of the same run found silent.
inline constexpr const char* kSilentEarlier = "server not answering (silent earlier in this run)";

}  // namespace qw::netware
