#include "netware/local/logind_sessions.hpp"

#include <pwd.h>
#include <systemd/sd-daemon.h>
#include <systemd/sd-login.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qw::netware {
namespace {

// sd-login hands out strings, and arrays of them, for the caller to free.
struct Freeing {
    void operator()(void* memory) const { std::free(memory); }
};
using OwnedText = std::unique_ptr<char, Freeing>;

// logind's session ids in the order it made them, as its ids count up ("7" before "12"):
// where a user's sessions tell no start time, the first is the earliest. sd-login lists them
// in the directory's order. 0, or errno's value when they cannot be listed.
int ListSessionIds(std::vector<std::string>& ids) {
    char** names = nullptr;
    const int count = sd_get_sessions(&names);
    for (int i = 0; i < count; ++i) {
        ids.emplace_back(names[i]);
        std::free(names[i]);
    }
    std::free(static_cast<void*>(names));
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        return std::pair(a.size(), std::string_view(a)) < std::pair(b.size(), std::string_view(b));
    });
    return count < 0 ? -count : 0;
}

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

// A display manager's login screen or a screen lock is no one logged in.
bool IsLoginScreen(const char* session) {
    const std::optional<std::string> kind = SessionText(sd_session_get_class, session);
    return kind == "greeter" || kind == "lock-screen";
}

// A session the stand-ins count: a user's, with a terminal, that is not closing (its user
// has logged out; what is left of it may be on a terminal handed to someone else since).
// sd-login reads the session's file anew for every question, so the ones that most often
// leave a session out come first (a service's session has no terminal).
std::optional<LoginRecord> SessionRecord(const char* session, AccountNames& accounts) {
    const std::optional<std::string> terminal = SessionText(sd_session_get_tty, session);
    if (!terminal || terminal->empty()) return std::nullopt;
    uid_t uid = 0;
    if (sd_session_get_uid(session, &uid) < 0) return std::nullopt;
    if (SessionText(sd_session_get_state, session) == "closing") return std::nullopt;
    if (IsLoginScreen(session)) return std::nullopt;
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
    std::vector<std::string> ids;
    if (const int error = ListSessionIds(ids); error != 0) {
        records.problem = std::string("the sessions of systemd-logind: ") + std::strerror(error);
        return records;
    }
    AccountNames accounts;
    for (const std::string& id : ids) {
        if (auto record = SessionRecord(id.c_str(), accounts)) {
            records.logins.push_back(std::move(*record));
        }
    }
    return records;
}

}  // namespace qw::netware
