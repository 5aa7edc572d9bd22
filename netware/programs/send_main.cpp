// SEND MESSAGE SERVER/NAME: puts MESSAGE on every terminal of NAME on this host, or of
// everyone logged in for EVERYONE, and says for each terminal whether it got there.
#include <pwd.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/environment/environment_names.hpp"
#include "netware/local/group_privilege.hpp"
#include "netware/local/host_names.hpp"
#include "netware/local/login_records.hpp"
#include "netware/local/message_charset.hpp"
#include "netware/local/message_line.hpp"
#include "netware/local/own_terminal.hpp"
#include "netware/local/send_delivery.hpp"
#include "netware/local/terminal_text.hpp"
#include "netware/programs/program_info.hpp"
#include "netware/programs/send_request.hpp"
#include "netware/programs/standard_streams.hpp"
#include "netware/remote/remote_send.hpp"
#include "netware/remote/run_serve.hpp"
#include "netware/remote/ssh_settings.hpp"

namespace qw::netware {
namespace {

// From the real user id, which the caller cannot dress up.
std::string SenderName() {
    const passwd* account = getpwuid(getuid());
    return account != nullptr ? account->pw_name : std::to_string(getuid());
}

std::optional<std::u32string> MessageCharacters(const std::string& message) {
    const std::string charset = MessageCharset(std::getenv(environment::kCharset));
    std::optional<std::u32string> characters = DecodeMessage(message, charset);
    if (!characters) {
        std::cerr << "SEND: cannot read the message in the character set " << ShownName(charset)
                  << "\n";
    }
    return characters;
}

std::optional<CleanText> PreparedMessage(const std::string& message) {
    const std::optional<std::u32string> characters = MessageCharacters(message);
    if (!characters) return std::nullopt;
    CleanText clean =
        CleanCharacters(*characters, CharsetFromSetting(std::getenv(environment::kTtyCharset)));
    if (clean.characters == 0) {
        std::cerr << "SEND: the message is empty; nothing sent\n";
        return std::nullopt;
    }
    if (clean.cut) std::cerr << "SEND: message cut to " << kMessageCap << " characters\n";
    return clean;
}

void ReportNobody(const std::string& name, const std::string& server) {
    if (IsEveryone(name)) {
        std::cerr << "Nobody is logged in on " << ShownName(server) << "\n";
    } else {
        std::cerr << "User " << ShownName(name) << " is not logged in on " << ShownName(server)
                  << "\n";
    }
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
        std::cerr << "SEND: your terminal " << ShownName(ownTerminal)
                  << " refuses messages, so no reply can reach you\n";
    }
    const Sender sender{SenderName(), ShortName(HostName()), ownTerminal, claimedFrom};
    const Message message{sender, ClockTime(std::time(nullptr)), clean};
    return DeliverToRecipients(recipients, message, privilege, {std::cout, std::cerr})
               ? EXIT_SUCCESS
               : EXIT_FAILURE;
}

// Installed set-group-ID, SEND writes to other users: the time in their message's header is
// the host's own (its /etc/localtime), not whatever zone the sender's TZ makes up. Run
// without the privilege it reaches the sender's own terminals only, and follows their TZ.
void TellTimeInTheHostsZoneWhenPrivileged() {
    if (getauxval(AT_SECURE) == 0) return;
    unsetenv("TZ");
    tzset();
}

int Send(const SendRequest& request, GroupPrivilege& privilege) {
    if (!IsThisHost(request.server)) {
        if (!RemoteHostsEnabled()) {
            std::cerr << "Server " << ShownName(request.server) << " is not attached\n";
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
    TellTimeInTheHostsZoneWhenPrivileged();
    // The program runs SEND in a process group of its own; a message for the caller's own
    // terminal must not stop it there (stty tostop).
    std::signal(SIGTTOU, SIG_IGN);
    std::setlocale(LC_CTYPE, "");
    if (argc == 2) {
        if (const auto request = InformationRequested(argv[1])) {
            return AnswerInformation(*request, "SEND", kSendHelp);
        }
    }
    const Deliverer deliverHere = [&](const std::string& name, const CleanText& clean,
                                      const std::string& from) {
        return DeliverHere(name, ShortName(HostName()), clean, privilege, from);
    };
    if (argc == 2 && std::string_view(argv[1]) == kServeWord)
        return ServeRemoteRequest(deliverHere);
    // A run's serving session: each request in a process of its own, which alone may raise
    // the group.
    if (argc == 2 && std::string_view(argv[1]) == kServeRunWord) {
        return ServeRunRequests(deliverHere);
    }
    const std::optional<SendRequest> request =
        ParseSendArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (!request) {
        std::cerr << kSendUsage << "\n";
        return 2;
    }
    return Send(*request, privilege);
}
