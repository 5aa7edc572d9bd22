#include "netware/local/send_delivery.hpp"

#include <strings.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <tuple>

#include "netware/local/account_ids.hpp"
#include "netware/local/terminal_device.hpp"
#include "platform/environment/environment_names.hpp"

namespace qw::netware {

bool IsEveryone(std::string_view name) {
    constexpr std::string_view kEveryone = "EVERYONE";
    return name.size() == kEveryone.size() &&
           strncasecmp(name.data(), kEveryone.data(), name.size()) == 0;
}

std::string ShownName(std::string_view name) {
    constexpr std::size_t kShownNameCap = 32;
    return PrintableName(name, kShownNameCap);
}

std::vector<LoginRecord> Recipients(const std::vector<LoginRecord>& logins,
                                    const std::string& name) {
    std::vector<LoginRecord> chosen;
    std::copy_if(logins.begin(), logins.end(), std::back_inserter(chosen),
                 [&](const LoginRecord& login) { return IsEveryone(name) || login.user == name; });
    auto key = [](const LoginRecord& login) { return std::tie(login.user, login.line); };
    std::sort(chosen.begin(), chosen.end(),
              [&](const LoginRecord& a, const LoginRecord& b) { return key(a) < key(b); });
    chosen.erase(
        std::unique(chosen.begin(), chosen.end(),
                    [&](const LoginRecord& a, const LoginRecord& b) { return key(a) == key(b); }),
        chosen.end());
    return chosen;
}

bool NeedsTtyGroup(const Delivery& delivery, uid_t recipient, uid_t caller, bool installedSetgid) {
    const bool denied = delivery.outcome == DeliveryOutcome::kFailed &&
                        (delivery.errnoValue == EACCES || delivery.errnoValue == EPERM);
    return denied && recipient != caller && !installedSetgid;
}

namespace {

// Installed setgid, SEND keeps the privileged group as its saved set-group-ID until it
// gives the group up.
bool InstalledSetgid() {
    gid_t real = 0;
    gid_t effective = 0;
    gid_t saved = 0;
    return getresgid(&real, &effective, &saved) == 0 && saved != real;
}

std::string Where(const LoginRecord& login) {
    return ShownName(login.user) + " on " + ShownName(login.line);
}

std::string Describe(const Opened& opened) {
    if (opened.noAccount) return "no such account";
    if (opened.needsTtyGroup) {
        return "other users' terminals need the tty group; install SEND setgid tty, see SEND(1)";
    }
    return DescribeFailure(opened.delivery);
}

std::vector<std::string> UserNames(const std::vector<LoginRecord>& logins) {
    std::vector<std::string> names;
    names.reserve(logins.size());
    for (const LoginRecord& login : logins) names.push_back(login.user);
    return names;
}

// Opens the recipients' terminals one by one, each device once however the records name
// it. The accounts are looked up before, so the group privilege is needed for the opening
// alone.
class TerminalOpener {
  public:
    explicit TerminalOpener(const std::vector<LoginRecord>& recipients)
        : accounts_(LookUpAccounts(UserNames(recipients))) {}

    // Nothing when the device was opened already under another name. Without groupHeld
    // (the group could not be raised) a terminal is not opened at all.
    std::optional<Opened> Open(const LoginRecord& login, bool groupHeld) {
        Opened opened{login, {DeliveryOutcome::kFailed, EPERM}, UniqueFd(), false};
        const std::optional<uid_t> recipient = accounts_.at(login.user);
        if (!recipient) {
            opened.noAccount = true;
            return opened;
        }
        dev_t device = 0;
        if (groupHeld) {
            opened.delivery =
                OpenTerminal(login.line, *recipient, opened.terminal, directories_, device);
        }
        if (opened.terminal.Valid() && !devices_.insert(device).second) return std::nullopt;
        opened.needsTtyGroup =
            NeedsTtyGroup(opened.delivery, *recipient, getuid(), InstalledSetgid());
        return opened;
    }

    // Every terminal, with the group raised once for them all and lowered after.
    std::vector<Opened> OpenAll(const std::vector<LoginRecord>& recipients,
                                const GroupPrivilege& privilege) {
        std::vector<Opened> opened;
        opened.reserve(recipients.size());
        const bool groupHeld = privilege.Raise();
        for (const LoginRecord& login : recipients) {
            if (std::optional<Opened> one = Open(login, groupHeld))
                opened.push_back(std::move(*one));
        }
        if (!privilege.Lower()) std::exit(EXIT_FAILURE);
        return opened;
    }

  private:
    AccountIds accounts_;
    DeviceDirectories directories_;
    std::set<dev_t> devices_;
};

// The message as this terminal gets it: rows for its width, in what its line reads.
Delivery WriteMessage(int terminal, const Message& message) {
    const int columns = TerminalColumns(terminal);
    if (!WideEnough(columns)) return {DeliveryOutcome::kTooNarrow, 0};
    const TerminalCharset charset = CharsetForTerminal(
        CharsetFromSetting(std::getenv(environment::kTtyCharset)), LineReadsUtf8(terminal));
    return WriteToTerminal(terminal,
                           MessageLine(message.sender, message.clock,
                                       TerminalBytes(message.text.text, charset), columns));
}

// Writes to one opened terminal and reports it; true when the message got there.
bool WriteAndReport(Opened& opened, const Message& message, std::ostream& report) {
    if (!opened.noAccount && opened.delivery.outcome == DeliveryOutcome::kDelivered) {
        opened.delivery = WriteMessage(opened.terminal.Get(), message);
    }
    report << DeliveryReport(opened) << "\n";
    return opened.delivery.outcome == DeliveryOutcome::kDelivered;
}

// Every terminal is open at once when the group is held; the usual soft limit of 1024
// descriptors would leave the terminals past it unreached, so it goes up to the hard limit
// when there are that many.
void AllowDescriptorsFor(std::size_t terminals) {
    constexpr rlim_t kSpare = 64;  // standard streams, the directories, the C library's own
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur >= terminals + kSpare) {
        return;
    }
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

bool OpenAllThenWrite(const std::vector<LoginRecord>& recipients, const Message& message,
                      GroupPrivilege& privilege, std::ostream& report) {
    AllowDescriptorsFor(recipients.size());
    TerminalOpener opener(recipients);
    std::vector<Opened> opened = opener.OpenAll(recipients, privilege);
    if (!privilege.DropForGood()) std::exit(EXIT_FAILURE);
    bool reachedSomeone = false;
    for (Opened& one : opened)
        reachedSomeone = WriteAndReport(one, message, report) || reachedSomeone;
    return reachedSomeone;
}

bool WriteEachAsOpened(const std::vector<LoginRecord>& recipients, const Message& message,
                       GroupPrivilege& privilege, std::ostream& report) {
    if (!privilege.DropForGood()) std::exit(EXIT_FAILURE);
    TerminalOpener opener(recipients);
    bool reachedSomeone = false;
    for (const LoginRecord& login : recipients) {
        if (std::optional<Opened> one = opener.Open(login, true)) {
            reachedSomeone = WriteAndReport(*one, message, report) || reachedSomeone;
        }
    }
    return reachedSomeone;
}

}  // namespace

std::string DeliveryReport(const Opened& opened) {
    if (!opened.noAccount && opened.delivery.outcome == DeliveryOutcome::kDelivered) {
        return "Message sent to " + Where(opened.login);
    }
    return "Message not sent to " + Where(opened.login) + ": " + Describe(opened);
}

bool DeliverToRecipients(const std::vector<LoginRecord>& recipients, const Message& message,
                         GroupPrivilege& privilege, std::ostream& report) {
    return privilege.Held() ? OpenAllThenWrite(recipients, message, privilege, report)
                            : WriteEachAsOpened(recipients, message, privilege, report);
}

}  // namespace qw::netware
