// The terminal the caller sits at, also when standard input and output are no terminal
// (the program runs the stand-ins with its input from /dev/null and output in a pipe).
#pragma once

#include <string>
#include <vector>

#include "netware/login_records.hpp"

namespace qw::netware {

// Relative to /dev ("pts/3"): the terminal of standard input, output or error, else the
// controlling terminal found among the records' lines; "" when none is known.
std::string OwnTerminal(const std::vector<LoginRecord>& logins);

}  // namespace qw::netware
