// The program-wide state of the main flow: set by the stages in turn and read by later
// ones. All strings start empty and all numbers at 0.
#pragma once

#include <string>
#include <vector>

#include "console/colour_scheme.hpp"
#include "main/exit_report.hpp"

namespace qw {

// The network's send command: found on the PATH by the list stage, before the directory
// changes (sendProgram), and run by the sending stage.
constexpr const char* kSendCommand = "SEND";

struct ProgramState {
    // start-up
    ColourScheme scheme;
    bool colourDisplay = false;
    int inputAttr = 0;
    // environment
    std::string serverName;
    std::string userName;
    std::string fileDir;
    // dialogue
    std::string messageText;
    int exitKey = 0;
    // user list: userNames[1..userCount - 1] hold the names, element 0 is unused
    std::string startDir;
    std::string listProgram;  // the commands as found before the directory changed
    std::string sendProgram;
    std::vector<std::string> userNames;
    int userCount = 0;
    // selection
    int pickLimit = 0;
    // hot keys
    std::string answer;
    int answerCode = 0;
    std::string helpText;
    // errors and exit
    std::string errorMessage;
    bool leaving = false;        // on the way out: a further failure ends the program at once
    bool failed = false;         // an error was reported: the exit status says so
    std::string commandReasons;  // what a failed command said, for the report beside the error
    ExitReport report;           // shown once the terminal's own screen is back
};

// The stages of the dialogue; the flow moves between them in a loop, back and forth.
enum class Stage { ServerForm, MessageForm, UserList, Selection };

}  // namespace qw
