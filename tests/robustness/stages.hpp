// The stages of the program a fault test drives it to, and what the screen shows in each.
#pragma once

#include <vector>

namespace qw::test {

// Where the program is when the fault comes.
enum class Stage {
    EnvironmentNote,  // S_SERVER unset: the first note waits for a key
    ServerForm,
    Help,        // F1 from the server form
    Calculator,  // F3
    Calendar,    // F5
    MessageForm,
    UserList,  // the list command runs, hung or slow
    Selection,
    Sending,    // the send command runs, hung or slow
    ErrorExit,  // a list too short: the report waits for a key
};

const char* StageName(Stage stage);
const char* StageMarker(Stage stage);  // a text the screen shows in that stage
const std::vector<Stage>& AllStages();

}  // namespace qw::test
