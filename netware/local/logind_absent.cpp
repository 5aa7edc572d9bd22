// Built without libsystemd (QW_LOGIND=OFF): the login records are utmp's alone.
#include "netware/local/logind_sessions.hpp"

namespace qw::netware {

bool LogindRuns() {
    return false;
}

LoginRecords LogindSessions() {
    return {};
}

}  // namespace qw::netware
