// Why a run of ssh did not reach the remote stand-in, in a few words for one report line.
#pragma once

#include <string>

#include "netware/ssh_run.hpp"

namespace qw::netware {

// ssh's exit status for its own failures; anything else is the remote command's.
inline constexpr int kSshFailed = 255;

// For a run that gave no answer of the remote stand-in. program names the stand-in
// ("SEND" or "userlist") for a remote that does not have it.
std::string DescribeSshFailure(const SshRun& run, const std::string& program);

}  // namespace qw::netware
