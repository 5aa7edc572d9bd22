// SEND MESSAGE SERVER/NAME: puts MESSAGE on every terminal of NAME on this host, or of
// everyone logged in for EVERYONE, and says for each terminal whether it got there.
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "netware/group_privilege.hpp"
#include "netware/host_names.hpp"
#include "netware/login_records.hpp"
#include "netware/message_line.hpp"
#include "netware/own_terminal.hpp"
#include "netware/program_info.hpp"
#include "netware/send_request.hpp"
#include "netware/standard_streams.hpp"
#include "netware/terminal_delivery.hpp"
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

std::optional<uid_t> AccountId(const std::string& user) {
    const passwd* account = getpwnam(user.c_str());
    if (account == nullptr) return std::nullopt;
    return account->pw_uid;
}

// The logins the message is for, each terminal of each user once, in a steady order.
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

// Installed setgid, SEND keeps the privileged group as its saved set-group-ID.
bool InstalledSetgid() {
    gid_t real = 0;
    gid_t effective = 0;
    gid_t saved = 0;
    return getresgid(&real, &effective, &saved) == 0 && saved != real;
}

// Another user's terminal that could not be opened for want of the tty group: say how to
// mend that rather than give the bare system error.
std::string WhyNotSent(const Delivery& delivery, uid_t recipient) {
    const bool denied = delivery.outcome == DeliveryOutcome::kFailed &&
                        (delivery.errnoValue == EACCES || delivery.errnoValue == EPERM);
    if (denied && recipient != getuid() && !InstalledSetgid()) {
        return "other users' terminals need the tty group; install SEND setgid tty, see SEND(1)";
    }
    return DescribeFailure(delivery);
}

// Delivers to one login and reports it; true when the message got there.
bool DeliverAndReport(const LoginRecord& login, const std::string& line,
                      const GroupPrivilege& privilege) {
    const std::string where = Shown(login.user) + " on " + Shown(login.line);
    const std::optional<uid_t> recipient = AccountId(login.user);
    if (!recipient) {
        std::cout << "Message not sent to " << where << ": no such account\n";
        return false;
    }
    Delivery delivery{DeliveryOutcome::kFailed, EPERM};
    if (privilege.Raise()) delivery = DeliverToTerminal(login.line, *recipient, line);
    if (!privilege.Lower()) std::exit(EXIT_FAILURE);
    if (delivery.outcome != DeliveryOutcome::kDelivered) {
        std::cout << "Message not sent to " << where << ": " << WhyNotSent(delivery, *recipient)
                  << "\n";
        return false;
    }
    std::cout << "Message sent to " << where << "\n";
    return true;
}

std::optional<CleanText> PreparedMessage(const std::string& message) {
    CleanText clean = CleanMessage(message, CharsetFromSetting(std::getenv(kCharsetSetting)));
    if (clean.characters == 0) {
        std::cerr << "SEND: the message is empty; nothing sent\n";
        return std::nullopt;
    }
    if (clean.cut) std::cerr << "SEND: message cut to " << kMessageCap << " characters\n";
    return clean;
}

void ReportNobody(const SendRequest& request) {
    if (IsEveryone(request.name)) {
        std::cout << "Nobody is logged in on " << Shown(request.server) << "\n";
    } else {
        std::cout << "User " << Shown(request.name) << " is not logged in on "
                  << Shown(request.server) << "\n";
    }
}

int Send(const SendRequest& request, const GroupPrivilege& privilege) {
    if (!NamesThisHost(request.server)) {
        std::cerr << "Server " << Shown(request.server) << " is not attached\n";
        return EXIT_FAILURE;
    }
    const std::optional<CleanText> clean = PreparedMessage(request.message);
    if (!clean) return EXIT_FAILURE;
    const LoginRecords records = ReadLoginRecords();
    if (!records.problem.empty()) std::cerr << "SEND: " << records.problem << "\n";
    const std::vector<LoginRecord> recipients = Recipients(records.logins, request.name);
    if (recipients.empty()) {
        ReportNobody(request);
        return EXIT_FAILURE;
    }
    const Sender sender{SenderName(), ShortName(HostName()), OwnTerminal(records.logins)};
    const std::string line = MessageLine(sender, ClockTime(std::time(nullptr)), clean->bytes);
    bool reachedSomeone = false;
    for (const LoginRecord& login : recipients) {
        reachedSomeone = DeliverAndReport(login, line, privilege) || reachedSomeone;
    }
    return reachedSomeone ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace qw::netware

int main(int argc, char** argv) {
    using namespace qw::netware;
    const GroupPrivilege privilege;
    if (!OpenMissingStandardStreams() || !privilege.Lower()) return EXIT_FAILURE;
    if (argc == 2) {
        if (const auto request = InformationRequested(argv[1])) {
            return AnswerInformation(*request, "SEND", kSendHelp);
        }
    }
    const std::optional<SendRequest> request =
        ParseSendArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (!request) {
        std::cerr << kSendUsage << "\n";
        return 2;
    }
    return Send(*request, privilege);
}
