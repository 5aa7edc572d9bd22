/*
 * Gives each stage a case name and a text to look for on its screen, and lists the stages for
 * tests that run through them all. A new stage needs an entry in all three functions: the switches
 * have no default, so a compiler can warn of a missing case, but nothing here checks the list.
 */
#include "tests/robustness/stages.hpp"

namespace qw::test {

const char* StageName(Stage stage) {
    switch (stage) {
        case Stage::EnvironmentNote:
            return "EnvironmentNote";
        case Stage::ServerForm:
            return "ServerForm";
        case Stage::Help:
            return "Help";
        case Stage::Calculator:
            return "Calculator";
        case Stage::Calendar:
            return "Calendar";
        case Stage::MessageForm:
            return "MessageForm";
        case Stage::UserList:
            return "UserList";
        case Stage::Selection:
            return "Selection";
        case Stage::Sending:
            return "Sending";
        case Stage::ErrorExit:
            return "ErrorExit";
    }
    return "?";
}

// The resize test also requires this text to be absent while the too-small notice shows, so a
// marker must not be part of that notice.
const char* StageMarker(Stage stage) {
    switch (stage) {
        case Stage::EnvironmentNote:
            return "Cannot find S_SERVER";
        case Stage::ServerForm:
            return "What server to send message to";
        case Stage::Help:
            return "front end";
        case Stage::Calculator:
            return "Calculator";
        case Stage::Calendar:
            return "Su Mo Tu We Th Fr Sa";
        case Stage::MessageForm:
            return "Enter the message you wish to send";
        case Stage::UserList:
            return "Getting user list";
        case Stage::Selection:
            return "Select users who will receive message";
        case Stage::Sending:
            return "SEND at work";
        case Stage::ErrorExit:
            return "Hit any key to exit";
    }
    return "?";
}

// The signal test pairs this list with three signals, so ten stages give thirty cases.
const std::vector<Stage>& AllStages() {
    static const std::vector<Stage> stages = {
        Stage::EnvironmentNote, Stage::ServerForm,  Stage::Help,     Stage::Calculator,
        Stage::Calendar,        Stage::MessageForm, Stage::UserList, Stage::Selection,
        Stage::Sending,         Stage::ErrorExit};
    return stages;
}

}  // namespace qw::test
