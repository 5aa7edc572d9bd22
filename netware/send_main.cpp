// SEND MESSAGE SERVER/NAME: puts MESSAGE on every terminal of NAME on this host, or of
// everyone logged in for EVERYONE, and says for each terminal whether it got there.
#include <pwd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "netware/group_privilege.hpp"
#include "netware/host_names.hpp"
#include "netware/login_records.hpp"
#include "netware/message_line.hpp"
#include "netware/own_terminal.hpp"
#include "netware/remote_send.hpp"
#include "netware/send_request.hpp"
#include "netware/ssh_settings.hpp"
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
        std::cout << "Message not sent to " << where << ": " << DescribeFailure(delivery) << "\n";
        return false;
    }
    std::cout << "Message sent to " << where << "\n";
    return true;
}

std::optional<CleanText> PreparedMessage(const std::string& message, TerminalCharset charset) {
    CleanText clean = CleanMessage(message, charset);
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

// Delivers to name on this host; server is how reports name it.
int DeliverHere(const std::string& name, const std::string& server, const CleanText& clean,
                const GroupPrivilege& privilege) {
    const LoginRecords records = ReadLoginRecords();
    if (!records.problem.empty()) std::cerr << "SEND: " << records.problem << "\n";
    const std::vector<LoginRecord> recipients = Recipients(records.logins, name);
    if (recipients.empty()) {
        ReportNobody(name, server);
        return EXIT_FAILURE;
    }
    const Sender sender{SenderName(), ShortName(HostName()), OwnTerminal(records.logins)};
    const std::string line = MessageLine(sender, ClockTime(std::time(nullptr)), clean.bytes);
    bool reachedSomeone = false;
    for (const LoginRecord& login : recipients) {
        reachedSomeone = DeliverAndReport(login, line, privilege) || reachedSomeone;
    }
    return reachedSomeone ? EXIT_SUCCESS : EXIT_FAILURE;
}

int Send(const SendRequest& request, const GroupPrivilege& privilege) {
    if (!IsThisHost(request.server)) {
        if (!RemoteHostsEnabled()) {
            std::cerr << "Server " << Shown(request.server) << " is not attached\n";
            return EXIT_FAILURE;
        }
        // Over the wire the message is UTF-8; the other host cleans it again by its own rules.
        const std::optional<CleanText> text =
            PreparedMessage(request.message, TerminalCharset::kUtf8);
        if (!text) return EXIT_FAILURE;
        return SendToRemoteHost(request.server, request.name, text->bytes);
    }
    const std::optional<CleanText> clean =
        PreparedMessage(request.message, CharsetFromSetting(std::getenv(kCharsetSetting)));
    if (!clean) return EXIT_FAILURE;
    return DeliverHere(request.name, request.server, *clean, privilege);
}

}  // namespace
}  // namespace qw::netware

int main(int argc, char** argv) {
    using namespace qw::netware;
    const GroupPrivilege privilege;
    if (!OpenMissingStandardStreams() || !privilege.Lower()) return EXIT_FAILURE;
    if (argc == 2 && std::string_view(argv[1]) == kServeWord) {
        return ServeRemoteRequest([&](const std::string& name, const CleanText& clean) {
            return DeliverHere(name, ShortName(HostName()), clean, privilege);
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
