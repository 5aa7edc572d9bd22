/*
 * Joins a constant table of text pieces into one string without line breaks, which the help window
 * receives together with a width.
 */
#include <array>
#include <string>
#include <string_view>

#include "main/hot_keys.hpp"

namespace qw {

namespace {

// Each line ends with one blank, so they join without anything between them.
constexpr std::array<std::string_view, 14> kHelpLines = {
    "This program is a front end to the Novell Advanced Netware v2.15 SEND command. ",
    "It expects Saber MENU v4.00+ compatable ",
    "S_FILEDIR, S_SERVER, and S_USER environment variables to be ",
    "available in the DOS environment, but may work without them (if the user has sufficient ",
    "rights in the default directory). The 'default server' field is filled from ",
    "S_SERVER, and temporary files are created in S_FILEDIR. You can edit, and have the ",
    "opportunity to re-edit the server name. Once accepted, you are prompted to enter a ",
    "message (which you can re-edit before sending). Finally, USERLIST is run ",
    "to list the network users currently online, and allow you to send the message to "
    "whomever ",
    "you select. The default group name EVERYONE is also included for global message ",
    "broadcasts. This program has been tested on an EGA Packard Bell PB286 running DOS v3.30, ",
    "SEND v1.11, and USERLIST v2.10. Legal text input box commands are {home}, {left}, "
    "{right}, {up}, {end}, ",
    "{del}, {backspace}, {tab}, and {AltC} (which erases all text). ",
    "As an added bonus, both a simple calculator and calendar are provided. ",
};

}  // namespace

// Builds a new string at every call, which ShowHelp keeps in the state while its window is up.
// Neighbouring literals without a comma between them form one entry, so the table has fourteen
// entries although it shows more pieces. A missing blank at the end of an entry would run two
// words together, as in "command.It".
std::string HelpText() {
    std::string text;
    for (std::string_view line : kHelpLines) text += line;
    return text;
}

}  // namespace qw
