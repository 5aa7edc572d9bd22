// Both ends of SEND for a server that is another host: here, the request goes to that
// host's own SEND through ssh and its report comes back; there, `SEND --serve` takes the
// framed request from standard input and delivers it under that host's own rules.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "netware/local/terminal_text.hpp"

namespace qw::netware {

// The one word SEND takes instead of a message: the remote side of a send.
inline constexpr const char* kServeWord = "--serve";
// The word for the serving side of a run's session, which takes one request after another.
inline constexpr const char* kServeRunWord = "--serve-run";

// Sends the message (its characters, not yet cleaned: the other host does that by its own
// rules) to name (or EVERYONE) on server and prints the remote report lines, or one line
// saying why it did not get there. The exit status for SEND.
// from is where an answer goes, HOST/LOGIN of this side.
int SendToRemoteHost(const std::string& server, const std::string& name,
                     std::u32string_view message, const std::string& from);

// Delivers a cleaned message to name on this host, printing the report; an exit status.
// from is where the request says an answer goes, unchecked.
using Deliverer =
    std::function<int(const std::string& name, const CleanText& message, const std::string& from)>;

// Reads one request from standard input and hands it to deliver; a malformed request is
// refused with exit status 2. Everything it says goes to standard output.
int ServeRemoteRequest(const Deliverer& deliver);

// The same for a request already read (a run's serving side reads them).
int ServeOneRequest(std::string_view frame, const Deliverer& deliver);

}  // namespace qw::netware
