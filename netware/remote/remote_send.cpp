#include "netware/remote/remote_send.hpp"

#include <cstdlib>
#include <iostream>
#include <optional>

#include "base/cp437/utf8.hpp"
#include "netware/local/command_line_characters.hpp"
#include "netware/remote/remote_frame.hpp"
#include "netware/remote/remote_reply.hpp"
#include "netware/remote/run_directory.hpp"
#include "netware/remote/run_session.hpp"
#include "netware/remote/ssh_failure.hpp"
#include "netware/remote/ssh_run.hpp"
#include "netware/remote/ssh_settings.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kShownNameCap = 32;
constexpr std::string_view kSentPrefix = "Message sent to ";
// Past the connect timeout: long enough for a remote EVERYONE over slow terminals.
constexpr int kAnswerSeconds = 60;

// The message as UTF-8 for the request: what is no character is left out, and the text is
// cut where it would not fit (far beyond what is delivered).
std::string WireText(std::u32string_view message) {
    std::string text;
    for (const char32_t c : message) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) continue;
        std::string one;
        base::utf8::Append(one, c);
        if (text.size() + one.size() > kFrameMessageCap) break;
        text += one;
    }
    return text;
}

}  // namespace

int SendToRemoteHost(const std::string& server, const std::string& name,
                     std::u32string_view message, const std::string& from) {
    const std::string where =
        PrintableName(name, kShownNameCap) + " on " + PrintableName(server, kShownNameCap);
    if (!IsHostName(server)) {
        std::cerr << "Message not sent to " << where << ": not a host name\n";
        return EXIT_FAILURE;
    }
    // The other end shows the reply address whole, or the request is not made at all.
    if (!IsAnswerAddress(from)) {
        std::cerr << "Message not sent to " << where << ": the reply address "
                  << PrintableName(from, kFrameFromCap)
                  << (from.size() > kFrameFromCap ? "..." : "") << " cannot be sent whole (at most "
                  << kFrameFromCap << " characters of printable ASCII, without blanks)\n";
        return EXIT_FAILURE;
    }
    const SshSettings settings = SshSettingsFromEnvironment();
    if (!settings.problem.empty()) {
        std::cerr << "Message not sent to " << where << ": " << settings.problem << "\n";
        return EXIT_FAILURE;
    }
    if (!settings.notice.empty()) std::cerr << "SEND: " << settings.notice << "\n";
    if (KnownSilent(settings, server)) {
        std::cerr << "Message not sent to " << where << ": " << kSilentEarlier << "\n";
        return EXIT_FAILURE;
    }
    const std::string request = EncodeRequest({name, WireText(message), from});
    const int deadline = settings.connectTimeout + kAnswerSeconds;
    // Within a run, the host's one serving session; else a session of this SEND's own.
    std::optional<SshRun> served = SendOverRunSession(settings, server, request, deadline);
    const SshRun run =
        served ? std::move(*served)
               : RunSsh(SshCommand(settings, server, {"SEND", kServeWord}), request, deadline);
    const Reply reply = ReadReply(run.out, kSendFrameVersion);
    // The other host's lines, each on the stream this host's own would take.
    for (const std::string& line : reply.lines) {
        const std::string shown = ScreenLine(line);
        (shown.starts_with(kSentPrefix) ? std::cout : std::cerr) << shown << std::endl;
    }
    if (!reply.answered || run.status == kSshFailed || run.timedOut) {
        if (ShowsSilence(run)) MarkSilent(settings, server);
        std::cerr << "Message not sent to " << where << ": " << DescribeSshFailure(run, "SEND")
                  << "\n";
        return EXIT_FAILURE;
    }
    return run.status == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace qw::netware
