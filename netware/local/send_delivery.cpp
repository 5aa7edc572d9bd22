#include "netware/local/send_delivery.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <tuple>

#include "netware/local/account_ids.hpp"
#include "netware/local/delivery_writer.hpp"
#include "netware/local/group_name.hpp"
#include "netware/local/terminal_device.hpp"
#include "netware/local/terminal_handoff.hpp"

namespace qw::netware {

bool IsEveryone(std::string_view name) {
    return name == kEveryoneGroup;
}

std::string ShownName(std::string_view name) {
    constexpr std::size_t kShownNameCap = 32;
    return PrintableName(name, kShownNameCap);
}

// The records are sorted by reference and copied once: thousands of them are not moved about.
std::vector<LoginRecord> Recipients(const std::vector<LoginRecord>& logins,
                                    const std::string& name) {
    std::vector<const LoginRecord*> chosen;
    chosen.reserve(logins.size());
    for (const LoginRecord& login : logins) {
        if (IsEveryone(name) || login.user == name) chosen.push_back(&login);
    }
    auto key = [](const LoginRecord* login) { return std::tie(login->user, login->line); };
    std::sort(chosen.begin(), chosen.end(),
              [&](const LoginRecord* a, const LoginRecord* b) { return key(a) < key(b); });
    chosen.erase(
        std::unique(chosen.begin(), chosen.end(),
                    [&](const LoginRecord* a, const LoginRecord* b) { return key(a) == key(b); }),
        chosen.end());
    std::vector<LoginRecord> recipients;
    recipients.reserve(chosen.size());
    for (const LoginRecord* login : chosen) recipients.push_back(*login);
    return recipients;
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
// it. The accounts are looked up outside the group privilege, which the opening alone needs:
// the first recipient's alone, so that its terminal waits for no other, then all the
// others in one pass.
class TerminalOpener {
  public:
    explicit TerminalOpener(const std::vector<LoginRecord>& recipients)
        : names_(UserNames(recipients)), caller_(getuid()), installedSetgid_(InstalledSetgid()) {}

    // Nothing when the device was opened already under another name. Without mayOpen (the
    // group could not be raised) a terminal is not opened at all. raised: the group held
    // now, lowered for the look-ups.
    std::optional<Opened> Open(const LoginRecord& login, bool mayOpen,
                               const GroupPrivilege* raised = nullptr) {
        Opened opened{login, {DeliveryOutcome::kFailed, EPERM}, UniqueFd(), false};
        if (!accounts_.contains(login.user)) {
            if (raised != nullptr && !raised->Lower()) return opened;
            LookUp(login.user);
            if (raised != nullptr && !raised->Raise()) return opened;
        }
        const std::optional<uid_t> recipient = accounts_.at(login.user);
        if (!recipient) {
            opened.noAccount = true;
            return opened;
        }
        opened.owner = *recipient;
        dev_t device = 0;
        if (mayOpen) {
            opened.delivery = OpenTerminal(login.line, *recipient, caller_, opened.terminal,
                                           directories_, device);
        }
        if (opened.terminal.Valid() && !devices_.insert(device).second) return std::nullopt;
        opened.needsTtyGroup =
            NeedsTtyGroup(opened.delivery, *recipient, caller_, installedSetgid_);
        return opened;
    }

  private:
    void LookUp(const std::string& name) {
        if (accounts_.empty()) {
            accounts_ = LookUpAccounts({name});
            return;
        }
        std::vector<std::string> rest;
        std::copy_if(names_.begin(), names_.end(), std::back_inserter(rest),
                     [&](const std::string& one) { return !accounts_.contains(one); });
        accounts_.merge(LookUpAccounts(rest));
    }

    std::vector<std::string> names_;
    // Asked once for all the terminals of the run.
    uid_t caller_;
    bool installedSetgid_;
    AccountIds accounts_;
    DeviceDirectories directories_;
    std::set<dev_t> devices_;
};

// Notes an opened terminal carries from the opener to the writer.
constexpr std::uint8_t kNoAccountNote = 1;
constexpr std::uint8_t kNeedsTtyGroupNote = 2;

HandedTerminal Handed(std::size_t recipient, Opened opened) {
    const std::uint8_t notes =
        (opened.noAccount ? kNoAccountNote : 0) | (opened.needsTtyGroup ? kNeedsTtyGroupNote : 0);
    return {static_cast<std::uint32_t>(recipient), opened.delivery, notes, opened.owner,
            std::move(opened.terminal)};
}

// As the writer takes a terminal over: checked once more on the descriptor it got.
Opened Received(const LoginRecord& login, HandedTerminal handed, uid_t caller) {
    Opened opened{login,
                  handed.delivery,
                  std::move(handed.terminal),
                  (handed.notes & kNoAccountNote) != 0,
                  (handed.notes & kNeedsTtyGroupNote) != 0,
                  handed.owner};
    if (opened.delivery.outcome == DeliveryOutcome::kDelivered) {
        opened.delivery = CheckOpenedTerminal(opened.terminal.Get(), opened.owner, caller);
    }
    return opened;
}

// Installed setgid: this process opens each terminal while it holds the group and hands it
// at once to a writer process that never holds it, and which writes the report.
bool OpenHereWriteApart(const std::vector<LoginRecord>& recipients, const Message& message,
                        GroupPrivilege& privilege, const DeliveryReports& report) {
    TerminalOpener opener(recipients);
    const auto openAll = [&](TerminalSender& sender, bool groupHeld) {
        for (std::size_t i = 0; i < recipients.size(); ++i) {
            std::optional<Opened> one =
                opener.Open(recipients[i], groupHeld, groupHeld ? &privilege : nullptr);
            if (one && !sender.Add(Handed(i, std::move(*one)))) return;
        }
    };
    const auto writeAll = [&](TerminalReceiver& receiver) {
        const uid_t caller = getuid();
        DeliveryWriter writer(message, report);
        for (auto batch = receiver.Next(); batch && !batch->empty(); batch = receiver.Next()) {
            for (HandedTerminal& handed : *batch) {
                const LoginRecord& login = recipients[handed.recipient];
                writer.Write(Received(login, std::move(handed), caller));
            }
        }
        return writer.Finish();
    };
    return OpenHereWriteApart(privilege, recipients.size(), openAll, writeAll) ==
           HandoffResult::kReachedSomeone;
}

bool WriteEachAsOpened(const std::vector<LoginRecord>& recipients, const Message& message,
                       GroupPrivilege& privilege, const DeliveryReports& report) {
    if (!privilege.DropForGood()) std::exit(EXIT_FAILURE);
    TerminalOpener opener(recipients);
    DeliveryWriter writer(message, report);
    for (const LoginRecord& login : recipients) {
        if (std::optional<Opened> one = opener.Open(login, true)) writer.Write(std::move(*one));
    }
    return writer.Finish();
}

}  // namespace

std::string DeliveryReport(const Opened& opened) {
    if (!opened.noAccount && opened.delivery.outcome == DeliveryOutcome::kDelivered) {
        return "Message sent to " + Where(opened.login);
    }
    return "Message not sent to " + Where(opened.login) + ": " + Describe(opened);
}

bool DeliverToRecipients(const std::vector<LoginRecord>& recipients, const Message& message,
                         GroupPrivilege& privilege, const DeliveryReports& report) {
    return privilege.Held() ? OpenHereWriteApart(recipients, message, privilege, report)
                            : WriteEachAsOpened(recipients, message, privilege, report);
}

}  // namespace qw::netware
