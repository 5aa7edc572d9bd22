// The ssh client started as every command here starts it: its input, output and error on
// pipes, run from the root directory, its shared connection left to outlive it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/process/process.hpp"

namespace qw::netware {

// argv[0] is the program's absolute path. On failure null, with the reason in startErrno.
std::unique_ptr<base::ChildProcess> StartSsh(const std::vector<std::string>& argv, int& startErrno);

}  // namespace qw::netware
