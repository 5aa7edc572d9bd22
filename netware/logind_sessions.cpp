#include "netware/logind_sessions.hpp"

#include <pwd.h>
#include <systemd/sd-daemon.h>
#include <systemd/sd-login.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace qw::netware {
namespace {

// sd-login hands out strings, and arrays of them, for the caller to free.
struct Freeing {
    void operator()(void* memory) const { std::free(memory); }
};
using OwnedText = std::unique_ptr<char, Freeing>;

class SessionNames {
  public:
    SessionNames() : count_(sd_get_sessions(&names_)) {}
    SessionNames(const SessionNames&) = delete;
    SessionNames& operator=(const SessionNames&) = delete;
    ~SessionNames() {
        for (int i = 0; i < count_; ++i) std::free(names_[i]);
        std::free(static_cast<void*>(names_));
    }
    int Count() const { return count_; }  // negative: an errno value
    const char* Name(int index) const { return names_[index]; }

  private:
    char** names_ = nullptr;
    int count_;
};

using TextGetter = int (*)(const char*, char**);

std::optional<std::string> SessionText(TextGetter get, const char* session) {
    char* value = nullptr;
    if (get(session, &value) < 0 || value == nullptr) return std::nullopt;
    const OwnedText owned(value);
    return std::string(value);
}

// Sessions name a user id; its account's name, looked up once per user. A user id without
// an account keeps its number, as the login name no account has.
class AccountNames {
  public:
    const std::string& Of(uid_t uid) {
        const auto [place, added] = names_.try_emplace(uid);
        if (added) {
            const passwd* account = getpwuid(uid);
            place->second = account != nullptr ? account->pw_name : std::to_string(uid);
        }
        return place->second;
    }

  private:
    std::map<uid_t, std::string> names_;
};

// Seconds since the epoch; 0 where this libsystemd does not tell the start of a session.
std::int64_t StartTime([[maybe_unused]] const char* session) {
#if QW_LOGIND_START_TIME
    std::uint64_t microseconds = 0;
    constexpr std::uint64_t kPerSecond = 1'000'000;
    if (sd_session_get_start_time(session, &microseconds) >= 0) {
        return static_cast<std::int64_t>(microseconds / kPerSecond);
    }
#endif
    return 0;
}

// A session the stand-ins count: one with a user and a terminal that is not closing (its
// user has logged out; what is left of it may be on a terminal handed to someone else since).
std::optional<LoginRecord> SessionRecord(const char* session, AccountNames& accounts) {
    uid_t uid = 0;
    if (sd_session_get_uid(session, &uid) < 0) return std::nullopt;
    std::optional<std::string> terminal = SessionText(sd_session_get_tty, session);
    if (!terminal || terminal->empty()) return std::nullopt;
    if (SessionText(sd_session_get_state, session) == "closing") return std::nullopt;
    LoginRecord record;
    record.user = accounts.Of(uid);
    // logind keeps the terminal as PAM was given it, with or without "/dev/".
    record.line = RelativeToDev(*terminal);
    record.loginTime = StartTime(session);
    record.remote = sd_session_is_remote(session) > 0;
    record.remoteHost = SessionText(sd_session_get_remote_host, session).value_or("");
    return record;
}

}  // namespace

bool LogindRuns() {
    return sd_booted() > 0;
}

LoginRecords LogindSessions() {
    LoginRecords records;
    const SessionNames sessions;
    if (sessions.Count() < 0) {
        records.problem =
            std::string("the sessions of systemd-logind: ") + std::strerror(-sessions.Count());
        return records;
    }
    AccountNames accounts;
    for (int i = 0; i < sessions.Count(); ++i) {
        if (auto record = SessionRecord(sessions.Name(i), accounts)) {
            records.logins.push_back(std::move(*record));
        }
    }
    return records;
}

}  // namespace qw::netware
