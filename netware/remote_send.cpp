#include "netware/remote_send.hpp"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "netware/remote_frame.hpp"
#include "netware/remote_reply.hpp"
#include "netware/ssh_failure.hpp"
#include "netware/ssh_run.hpp"
#include "netware/ssh_settings.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kShownNameCap = 32;
// Past the connect timeout: long enough for a remote EVERYONE over slow terminals.
constexpr int kAnswerSeconds = 60;

// Reaching another host needs no privilege: a SEND installed setgid gives it up for good
// before anything of the user's choosing runs.
bool DropGroupPrivilege() {
    const gid_t real = getgid();
    return setresgid(real, real, real) == 0;
}

}  // namespace

int SendToRemoteHost(const std::string& server, const std::string& name,
                     const std::string& utf8Message) {
    const std::string where =
        PrintableName(name, kShownNameCap) + " on " + PrintableName(server, kShownNameCap);
    if (!IsHostName(server)) {
        std::cout << "Message not sent to " << where << ": not a host name\n";
        return EXIT_FAILURE;
    }
    if (!DropGroupPrivilege()) return EXIT_FAILURE;
    const SshSettings settings = SshSettingsFromEnvironment();
    if (!settings.notice.empty()) std::cerr << "SEND: " << settings.notice << "\n";
    const SshRun run =
        RunSsh(SshCommand(settings, server, {"SEND", kServeWord}),
               EncodeRequest({name, utf8Message}), settings.connectTimeout + kAnswerSeconds);
    const Reply reply = ReadReply(run.out, kSendFrameVersion);
    for (const std::string& line : reply.lines) std::cout << ScreenLine(line) << "\n";
    if (!reply.answered || run.status == kSshFailed || run.timedOut) {
        std::cout << "Message not sent to " << where << ": " << DescribeSshFailure(run, "SEND")
                  << "\n";
        return EXIT_FAILURE;
    }
    return run.status == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace qw::netware
