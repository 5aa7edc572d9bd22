/*
 * Fetches another host's user list and prints it only after the whole answer has been judged, so a
 * failed run leaves standard output empty. The name, the settings and the record of silent hosts
 * are checked before ssh is started. Text from the other side goes through ListingText or
 * ScreenLine before it is shown: the listing to standard output, the notices to standard error.
 */
#include "netware/remote/remote_list.hpp"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "netware/local/listing_text.hpp"
#include "netware/local/terminal_text.hpp"
#include "netware/remote/remote_frame.hpp"
#include "netware/remote/remote_reply.hpp"
#include "netware/remote/run_directory.hpp"
#include "netware/remote/ssh_failure.hpp"
#include "netware/remote/ssh_run.hpp"
#include "netware/remote/ssh_settings.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kHeadingLines = 4;
constexpr std::size_t kShownNameCap = 64;
constexpr std::size_t kNoticesCap = 20;
constexpr int kAnswerSeconds = 30;
constexpr const char* kLineEnd = "\r\n";

// The columns hold blanks; everything else is held to the rule of a local listing.
std::string TableLine(const std::string& line) {
    // Cut before it is converted, so an overlong line costs no more than the cap.
    return ListingText(std::string_view(line).substr(0, kReplyLineCap), true);
}

void PassOnNotices(const std::string& err) {
    // The same line splitting as an answer, with an empty "version" line put first.
    const Reply notices = ReadReply("\n" + err, "");
    // The cap counts empty lines too, although they are not shown.
    for (std::size_t i = 0; i < notices.lines.size() && i < kNoticesCap; ++i) {
        if (!notices.lines[i].empty()) std::cerr << ScreenLine(notices.lines[i]) << "\n";
    }
}

}  // namespace

int ListRemoteHost(const std::string& server) {
    // Made before the name is checked, since the refusal prints it as well.
    const std::string shown = PrintableName(server, kShownNameCap);
    if (!IsHostName(server)) {
        std::cerr << "userlist: " << shown << ": not a host name\n";
        return EXIT_FAILURE;
    }
    const SshSettings settings = SshSettingsFromEnvironment();
    if (!settings.problem.empty()) {
        std::cerr << "userlist: " << settings.problem << "\n";
        return EXIT_FAILURE;
    }
    if (!settings.notice.empty()) std::cerr << "userlist: " << settings.notice << "\n";
    // Asked before ssh runs, so a host already marked silent does not cost another wait for the
    // connection.
    if (KnownSilent(settings, server)) {
        std::cerr << "userlist: " << shown << ": " << kSilentEarlier << "\n";
        return EXIT_FAILURE;
    }
    // The limit covers connecting and answering together: a connect timeout of 10 gives 40 seconds
    // in all.
    const SshRun run = RunSsh(SshCommand(settings, server, {"userlist", kListServeWord}), "",
                              settings.connectTimeout + kAnswerSeconds);
    const Reply reply = ReadReply(run.out, kListFrameVersion);
    // An answer that began but ended with a bad status or at the time limit is dropped whole, as a
    // partial list would look like a full one.
    if (!reply.answered || run.status != 0 || run.timedOut) {
        // Only a run without an answer can mark the host; one that answered and then broke off was
        // reachable.
        if (!reply.answered && ShowsSilence(run)) MarkSilent(settings, server);
        std::cerr << "userlist: " << shown << ": "
                  << (reply.answered ? "the list from there is not complete"
                                     : DescribeSshFailure(run, "userlist"))
                  << "\n";
        return EXIT_FAILURE;
    }
    if (reply.lines.size() < kHeadingLines) {
        std::cerr << "userlist: " << shown << ": the list from there is not complete\n";
        return EXIT_FAILURE;
    }
    PassOnNotices(run.err);
    std::cout << "User Information for Server " << shown << kLineEnd;
    // Starts at 1 because the heading just written, with the name the user chose, takes the place
    // of the first line from there.
    for (std::size_t i = 1; i < reply.lines.size(); ++i) {
        std::cout << TableLine(reply.lines[i]) << kLineEnd;
    }
    std::cout << std::flush;
    // Tested after the flush, so a listing that could not be written is reported as a failure.
    return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace qw::netware
