// --help and --version for the stand-ins, answered on standard output with status 0.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qw::netware {

enum class Information { kHelp, kVersion };

// The request when `argument` is exactly --help or --version.
std::optional<Information> InformationRequested(const std::string& argument);

// Writes the help (or the version) of `program` to standard output; the exit status.
int AnswerInformation(Information request, const char* program, const char* help);

inline constexpr const char* kSendHelp =
    "\n"
    "Usage:\n"
    " SEND MESSAGE SERVER/NAME\n"
    "\n"
    "Put MESSAGE on every terminal of the user NAME logged in on SERVER, or on the\n"
    "terminals of everyone logged in there when NAME is EVERYONE. SERVER is this host,\n"
    "or another host, reached through ssh and delivered to by that host's own SEND.\n"
    "MESSAGE is the first argument even when it begins with \"-\". One line on standard\n"
    "output tells for each terminal whether the message got there.\n"
    "\n"
    "To reach other users' terminals SEND must be installed setgid tty.\n"
    "\n"
    "Options (only as the one argument):\n"
    " -h, --help     display this help and exit\n"
    " -V, --version  output version information and exit\n"
    "\n"
    "For more details see SEND(1).\n";

inline constexpr const char* kUserlistHelp =
    "\n"
    "Usage:\n"
    " userlist\n"
    "\n"
    "List the users logged in on this host, one line each, in the layout of the network's\n"
    "user list: terminal, login name and login time. Lines end with CR LF. When\n"
    "QUILLWIRE_SERVER names another host, list that host's users through ssh.\n"
    "\n"
    "Options:\n"
    " -h, --help     display this help and exit\n"
    " -V, --version  output version information and exit\n"
    "\n"
    "For more details see userlist(1).\n";

}  // namespace qw::netware
