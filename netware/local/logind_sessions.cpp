#include "netware/local/logind_sessions.hpp"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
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

using TextGetter = decltype(&sd_session_get_tty);

// libsystemd, loaded the first time sessions are read: linked, it and the libraries it
// needs were mapped and relocated at every start of SEND and userlist, also where logind is
// never read (no systemd, or QUILLWIRE_UTMP). The header's own declarations give the types
// (nothing of it is linked).
struct SdLogin {
    decltype(&sd_get_sessions) getSessions;
    TextGetter tty;
    decltype(&sd_session_get_uid) uid;
    TextGetter state;
    TextGetter sessionClass;
    decltype(&sd_session_is_remote) isRemote;
    TextGetter remoteHost;
    // Only newer versions tell when a session started (Debian 12's does not); null there.
    int (*startTime)(const char*, std::uint64_t*);
};

template <typename Function>
Function Symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

// Null when the library or one of the calls every version has is missing.
const SdLogin* Library() {
    static const SdLogin* loaded = []() -> const SdLogin* {
        void* library = dlopen(QW_LIBSYSTEMD_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static const SdLogin calls{
            Symbol<decltype(SdLogin::getSessions)>(library, "sd_get_sessions"),
            Symbol<TextGetter>(library, "sd_session_get_tty"),
            Symbol<decltype(SdLogin::uid)>(library, "sd_session_get_uid"),
            Symbol<TextGetter>(library, "sd_session_get_state"),
            Symbol<TextGetter>(library, "sd_session_get_class"),
            Symbol<decltype(SdLogin::isRemote)>(library, "sd_session_is_remote"),
            Symbol<TextGetter>(library, "sd_session_get_remote_host"),
            Symbol<int (*)(const char*, std::uint64_t*)>(library, "sd_session_get_start_time")};
        if (!calls.getSessions || !calls.tty || !calls.uid || !calls.state || !calls.sessionClass ||
            !calls.isRemote || !calls.remoteHost) {
            dlclose(library);
            return nullptr;
        }
        return &calls;
    }();
    return loaded;
}

// logind's session ids in the order it made them, as its ids count up ("7" before "12"):
// where a user's sessions tell no start time, the first is the earliest. sd-login lists them
// in the directory's order. 0, or errno's value when they cannot be listed.
int ListSessionIds(const SdLogin& sd, std::vector<std::string>& ids) {
    char** names = nullptr;
    const int count = sd.getSessions(&names);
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
std::int64_t StartTime(const SdLogin& sd, const char* session) {
    std::uint64_t microseconds = 0;
    constexpr std::uint64_t kPerSecond = 1'000'000;
    if (sd.startTime != nullptr && sd.startTime(session, &microseconds) >= 0) {
        return static_cast<std::int64_t>(microseconds / kPerSecond);
    }
    return 0;
}

// A display manager's login screen or a screen lock is no one logged in.
bool IsLoginScreen(const SdLogin& sd, const char* session) {
    const std::optional<std::string> kind = SessionText(sd.sessionClass, session);
    return kind == "greeter" || kind == "lock-screen";
}

// A session the stand-ins count: a user's, with a terminal, that is not closing (its user
// has logged out; what is left of it may be on a terminal handed to someone else since).
// sd-login reads the session's file anew for every question, so the ones that most often
// leave a session out come first (a service's session has no terminal).
std::optional<LoginRecord> SessionRecord(const SdLogin& sd, const char* session,
                                         AccountNames& accounts) {
    const std::optional<std::string> terminal = SessionText(sd.tty, session);
    if (!terminal || terminal->empty()) return std::nullopt;
    uid_t uid = 0;
    if (sd.uid(session, &uid) < 0) return std::nullopt;
    if (SessionText(sd.state, session) == "closing") return std::nullopt;
    if (IsLoginScreen(sd, session)) return std::nullopt;
    LoginRecord record;
    record.user = accounts.Of(uid);
    // logind keeps the terminal as PAM was given it, with or without "/dev/".
    record.line = RelativeToDev(*terminal);
    record.loginTime = StartTime(sd, session);
    record.remote = sd.isRemote(session) > 0;
    record.remoteHost = SessionText(sd.remoteHost, session).value_or("");
    return record;
}

}  // namespace

// What sd_booted asks, without loading the library for it.
bool LogindRuns() {
    struct stat info {};
    return stat("/run/systemd/system", &info) == 0 && S_ISDIR(info.st_mode);
}

LoginRecords LogindSessions() {
    LoginRecords records;
    const SdLogin* sd = Library();
    if (sd == nullptr) {
        records.problem =
            "the sessions of systemd-logind: " QW_LIBSYSTEMD_SONAME " cannot be loaded";
        return records;
    }
    std::vector<std::string> ids;
    if (const int error = ListSessionIds(*sd, ids); error != 0) {
        records.problem = std::string("the sessions of systemd-logind: ") + std::strerror(error);
        return records;
    }
    AccountNames accounts;
    for (const std::string& id : ids) {
        if (auto record = SessionRecord(*sd, id.c_str(), accounts)) {
            records.logins.push_back(std::move(*record));
        }
    }
    return records;
}

}  // namespace qw::netware
