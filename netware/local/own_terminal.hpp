// The terminal the caller sits at, also when standard input and output are no terminal
// (the program runs the stand-ins with its input from /dev/null and output in a pipe).
#pragma once

#include <string>
#include <vector>

#include "netware/local/login_records.hpp"

namespace qw::netware {

// Relative to /dev ("pts/3"): the terminal of standard input, output or error, else the
// controlling terminal, by the name the records give it or else by its device's own name
// (a pseudo-terminal or a console); "" when none is known.
std::string OwnTerminal(const std::vector<LoginRecord>& logins);

// Whether the terminal takes no messages (mesg n): then no reply can reach its user.
bool RefusesMessages(const std::string& terminal);

// The login records with the caller added at their own terminal when the records do not
// show them (a container keeps none): the one list both userlist and SEND go by.
std::vector<LoginRecord> WithCaller(std::vector<LoginRecord> logins, const std::string& caller,
                                    const std::string& callerTerminal);

// The login name of the real user id; "" when the account has none.
std::string CallerName();

}  // namespace qw::netware
