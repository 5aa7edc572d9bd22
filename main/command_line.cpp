/*
 * Answers a request for help or version on the given stream and yields an exit status, or yields
 * nothing so that the caller can carry on.
 */
#include "main/command_line.hpp"

#include <string_view>

#include "quillwire_version.hpp"

namespace qw {

namespace {

constexpr std::string_view kHelp =
    "\n"
    "Usage:\n"
    " quillwire [/B]\n"
    "\n"
    "Send a one-line message to users logged in on the network: choose the file server,\n"
    "type the message, then mark the recipients (or EVERYONE) in a list. Runs full-screen\n"
    "in a terminal of at least 80 x 24.\n"
    "\n"
    "Options:\n"
    " /B             use the monochrome colour scheme (in either case, anywhere)\n"
    " -h, --help     display this help and exit\n"
    " -V, --version  output version information and exit\n"
    "\n"
    "Keys: F1 help, F3 calculator, F5 calendar, F10 leave.\n"
    "Settings: S_SERVER, S_USER, S_FILEDIR, NO_COLOR, QUILLWIRE_PRINTER.\n"
    "\n"
    "For more details see quillwire(1).\n";

}  // namespace

std::optional<int> AnswerInformationRequest(int argc, const char* const* argv, std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        // Words are compared whole and in exact case; "-v" or "/B" is passed over and the search
        // goes on to the next argument.
        const std::string_view argument = argv[i];
        std::string_view answer;
        if (argument == "--help" || argument == "-h")
            answer = kHelp;
        else if (argument == "--version" || argument == "-V")
            answer = "quillwire (Quillwire) " QW_VERSION "\n" QW_LICENCE_NOTICE;
        else
            continue;
        // The flush belongs to the check: buffered output may fail only when it is really written,
        // and that too must give status 1.
        const bool written = std::fwrite(answer.data(), 1, answer.size(), out) == answer.size();
        return written && std::fflush(out) == 0 ? 0 : 1;
    }
    return std::nullopt;
}

}  // namespace qw
