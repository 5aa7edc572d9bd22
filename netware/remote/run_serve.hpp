// SEND --serve-run on the other host: the serving side of a run's session (see
// run_session.hpp). It reads one request after another and has each delivered by a
// SEND --serve of its own, started afresh from this program's own file (installed setgid,
// that one takes the group, not this one), and passes back what it said and its status.
#pragma once

namespace qw::netware {

// Until its input ends, or no request has come for longer than any run keeps a session.
int ServeRunRequests();

}  // namespace qw::netware
