// SEND MESSAGE SERVER/NAME: puts MESSAGE on every terminal of NAME on this host, or of
// everyone logged in for EVERYONE, and says for each terminal whether it got there.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "netware/account_ids.hpp"
#include "netware/group_privilege.hpp"
#include "netware/host_names.hpp"
#include "netware/login_records.hpp"
#include "netware/message_charset.hpp"
#include "netware/message_line.hpp"
#include "netware/own_terminal.hpp"
#include "netware/program_info.hpp"
#include "netware/remote_send.hpp"
#include "netware/send_request.hpp"
#include "netware/ssh_settings.hpp"
#include "netware/standard_streams.hpp"
#include "netware/terminal_delivery.hpp"
#include "netware/terminal_device.hpp"
#include "netware/terminal_handoff.hpp"
#include "netware/terminal_text.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kShownNameCap = 32;

std::string Shown(const std::string& name) {
    return PrintableName(name, kShownNameCap);
}

// From the real user id, which the caller cannot dress up.
std::string SenderName() {
    const passwd* account = getpwuid(getuid());
    return account != nullptr ? account->pw_name : std::to_string(getuid());
}

// The logins the message is for, each terminal of each user once, in a steady order. The
// records are sorted by reference and copied once: thousands of them are not moved about.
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

// A terminal opened for one login, or why it could not be.
struct Opened {
    LoginRecord login;
    Delivery delivery;
    UniqueFd terminal;
    bool noAccount = false;
    bool needsTtyGroup = false;  // another user's terminal, and SEND not installed setgid
    uid_t owner = 0;             // the recipient's account, when there is one
};

// Installed setgid, SEND keeps the privileged group as its saved set-group-ID until it
// gives the group up.
bool InstalledSetgid() {
    gid_t real = 0;
    gid_t effective = 0;
    gid_t saved = 0;
    return getresgid(&real, &effective, &saved) == 0 && saved != real;
}

// Another user's terminal that could not be opened for want of the tty group: the report
// says how to mend that rather than give the bare system error.
bool NeedsTtyGroup(const Delivery& delivery, uid_t recipient) {
    const bool denied = delivery.outcome == DeliveryOutcome::kFailed &&
                        (delivery.errnoValue == EACCES || delivery.errnoValue == EPERM);
    return denied && recipient != getuid() && !InstalledSetgid();
}

std::string Where(const LoginRecord& login) {
    return Shown(login.user) + " on " + Shown(login.line);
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
        : names_(UserNames(recipients)) {}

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
            opened.delivery =
                OpenTerminal(login.line, *recipient, opened.terminal, directories_, device);
        }
        if (opened.terminal.Valid() && !devices_.insert(device).second) return std::nullopt;
        opened.needsTtyGroup = NeedsTtyGroup(opened.delivery, *recipient);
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
    AccountIds accounts_;
    DeviceDirectories directories_;
    std::set<dev_t> devices_;
};

std::string Describe(const Opened& opened) {
    if (opened.noAccount) return "no such account";
    if (opened.needsTtyGroup) {
        return "other users' terminals need the tty group; install SEND setgid tty, see SEND(1)";
    }
    return DescribeFailure(opened.delivery);
}

// The message as this terminal gets it: rows for its width, in what its line reads.
Delivery WriteMessage(int terminal, const Sender& sender, const std::string& clock,
                      const CleanText& clean) {
    const int columns = TerminalColumns(terminal);
    if (!WideEnough(columns)) return {DeliveryOutcome::kTooNarrow, 0};
    const TerminalCharset charset = CharsetForTerminal(
        CharsetFromSetting(std::getenv(kCharsetSetting)), LineReadsUtf8(terminal));
    return WriteToTerminal(terminal,
                           MessageLine(sender, clock, TerminalBytes(clean.text, charset), columns));
}

// Writes to one opened terminal and reports it; true when the message got there.
bool WriteAndReport(Opened& opened, const Sender& sender, const std::string& clock,
                    const CleanText& clean) {
    if (!opened.noAccount && opened.delivery.outcome == DeliveryOutcome::kDelivered) {
        opened.delivery = WriteMessage(opened.terminal.Get(), sender, clock, clean);
    }
    if (opened.delivery.outcome != DeliveryOutcome::kDelivered) {
        std::cout << "Message not sent to " << Where(opened.login) << ": " << Describe(opened)
                  << "\n";
        return false;
    }
    std::cout << "Message sent to " << Where(opened.login) << "\n";
    return true;
}

std::optional<std::u32string> MessageCharacters(const std::string& message) {
    const std::string charset = MessageCharset(std::getenv(kMessageCharsetSetting));
    std::optional<std::u32string> characters = DecodeMessage(message, charset);
    if (!characters) {
        std::cerr << "SEND: cannot read the message in the character set " << Shown(charset)
                  << "\n";
    }
    return characters;
}

std::optional<CleanText> PreparedMessage(const std::string& message) {
    const std::optional<std::u32string> characters = MessageCharacters(message);
    if (!characters) return std::nullopt;
    CleanText clean =
        CleanCharacters(*characters, CharsetFromSetting(std::getenv(kCharsetSetting)));
    if (clean.characters == 0) {
        std::cerr << "SEND: the message is empty; nothing sent\n";
        return std::nullopt;
    }
    if (clean.cut) std::cerr << "SEND: message cut to " << kMessageCap << " characters\n";
    return clean;
}

void ReportNobody(const std::string& name, const std::string& server) {
    if (IsEveryone(name)) {
        std::cout << "Nobody is logged in on " << Shown(server) << "\n";
    } else {
        std::cout << "User " << Shown(name) << " is not logged in on " << Shown(server) << "\n";
    }
}

struct Message {
    Sender sender;
    std::string clock;
    CleanText text;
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
Opened Received(const LoginRecord& login, HandedTerminal handed) {
    Opened opened{login,
                  handed.delivery,
                  std::move(handed.terminal),
                  (handed.notes & kNoAccountNote) != 0,
                  (handed.notes & kNeedsTtyGroupNote) != 0,
                  handed.owner};
    if (opened.delivery.outcome == DeliveryOutcome::kDelivered) {
        opened.delivery = CheckOpenedTerminal(opened.terminal.Get(), opened.owner);
    }
    return opened;
}

// Installed setgid: this process opens each terminal while it holds the group and hands it
// at once to a writer process that never holds it. True when someone got the message.
bool OpenHereWriteApart(const std::vector<LoginRecord>& recipients, const Message& message,
                        GroupPrivilege& privilege) {
    TerminalOpener opener(recipients);
    const auto openAll = [&](TerminalSender& sender, bool groupHeld) {
        for (std::size_t i = 0; i < recipients.size(); ++i) {
            std::optional<Opened> one =
                opener.Open(recipients[i], groupHeld, groupHeld ? &privilege : nullptr);
            if (one && !sender.Add(Handed(i, std::move(*one)))) return;
        }
    };
    const auto writeAll = [&](TerminalReceiver& receiver) {
        bool reachedSomeone = false;
        for (auto batch = receiver.Next(); batch && !batch->empty(); batch = receiver.Next()) {
            for (HandedTerminal& handed : *batch) {
                const LoginRecord& login = recipients[handed.recipient];
                Opened opened = Received(login, std::move(handed));
                reachedSomeone =
                    WriteAndReport(opened, message.sender, message.clock, message.text) ||
                    reachedSomeone;
            }
        }
        return reachedSomeone;
    };
    return OpenHereWriteApart(privilege, recipients.size(), openAll, writeAll) ==
           HandoffResult::kReachedSomeone;
}

// No group to hold: each terminal is written as soon as it is open, so the first gets the
// message without waiting for the last to be opened.
bool WriteEachAsOpened(const std::vector<LoginRecord>& recipients, const Message& message,
                       GroupPrivilege& privilege) {
    if (!privilege.DropForGood()) std::exit(EXIT_FAILURE);
    TerminalOpener opener(recipients);
    bool reachedSomeone = false;
    for (const LoginRecord& login : recipients) {
        if (std::optional<Opened> one = opener.Open(login, true)) {
            reachedSomeone =
                WriteAndReport(*one, message.sender, message.clock, message.text) || reachedSomeone;
        }
    }
    return reachedSomeone;
}

// Delivers to name on this host; server is how reports name it.
int DeliverHere(const std::string& name, const std::string& server, const CleanText& clean,
                GroupPrivilege& privilege, const std::string& claimedFrom = "") {
    LoginRecords records = ReadLoginRecords();
    if (!records.problem.empty()) std::cerr << "SEND: " << records.problem << "\n";
    const std::string ownTerminal = OwnTerminal(records.logins);
    const std::vector<LoginRecord> recipients =
        Recipients(WithCaller(std::move(records.logins), CallerName(), ownTerminal), name);
    if (recipients.empty()) {
        ReportNobody(name, server);
        return EXIT_FAILURE;
    }
    if (!ownTerminal.empty() && RefusesMessages(ownTerminal)) {
        std::cerr << "SEND: your terminal " << Shown(ownTerminal)
                  << " refuses messages, so no reply can reach you\n";
    }
    const Sender sender{SenderName(), ShortName(HostName()), ownTerminal, claimedFrom};
    const Message message{sender, ClockTime(std::time(nullptr)), clean};
    return (privilege.Held() ? OpenHereWriteApart(recipients, message, privilege)
                             : WriteEachAsOpened(recipients, message, privilege))
               ? EXIT_SUCCESS
               : EXIT_FAILURE;
}

int Send(const SendRequest& request, GroupPrivilege& privilege) {
    if (!IsThisHost(request.server)) {
        if (!RemoteHostsEnabled()) {
            std::cerr << "Server " << Shown(request.server) << " is not attached\n";
            return EXIT_FAILURE;
        }
        // The other host's SEND cleans the text by its own rules; nothing here needs the
        // group, and it goes before anything of the user's choosing runs.
        const std::optional<std::u32string> characters = MessageCharacters(request.message);
        if (!characters || !privilege.DropForGood()) return EXIT_FAILURE;
        // Where an answer goes: this host by its own name and the real user's login.
        return SendToRemoteHost(request.server, request.name, *characters,
                                HostName() + "/" + SenderName());
    }
    const std::optional<CleanText> clean = PreparedMessage(request.message);
    if (!clean) return EXIT_FAILURE;
    return DeliverHere(request.name, request.server, *clean, privilege);
}

}  // namespace
}  // namespace qw::netware

int main(int argc, char** argv) {
    using namespace qw::netware;
    GroupPrivilege privilege;
    if (!OpenMissingStandardStreams() || !privilege.Lower()) return EXIT_FAILURE;
    // The program runs SEND in a process group of its own; a message for the caller's own
    // terminal must not stop it there (stty tostop).
    std::signal(SIGTTOU, SIG_IGN);
    std::setlocale(LC_CTYPE, "");
    if (argc == 2) {
        if (const auto request = InformationRequested(argv[1])) {
            return AnswerInformation(*request, "SEND", kSendHelp);
        }
    }
    if (argc == 2 && std::string_view(argv[1]) == kServeWord) {
        return ServeRemoteRequest(
            [&](const std::string& name, const CleanText& clean, const std::string& from) {
                return DeliverHere(name, ShortName(HostName()), clean, privilege, from);
            });
    }
    const std::optional<SendRequest> request =
        ParseSendArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (!request) {
        std::cerr << kSendUsage << "\n";
        return 2;
    }
    return Send(*request, privilege);
}
