// SEND --serve-run on the other host: the serving side of a run's session (see
// run_session.hpp). It reads one request after another and has each served by a process of
// its own, forked before anything of the request is decoded, which answers as
// SEND --serve would and ends; what it said and its status go back.
#pragma once

#include "netware/remote/remote_send.hpp"

namespace qw::netware {

// Until its input ends, or no request has come for longer than any run keeps a session.
// deliver runs only in the process of each request (installed setgid, the serving process
// itself never raises the group it was started with).
int ServeRunRequests(const Deliverer& deliver);

}  // namespace qw::netware
