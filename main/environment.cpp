/*
 * Fills three string fields of the program state from environment variables, in the order of a
 * fixed table. An empty value is kept, and its note stands in the message area until a key is
 * pressed. That key is handled as a hot key, so F10 ends the program before the remaining
 * variables are read.
 */
#include "main/environment.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "console/dos_services.hpp"
#include "console/screen.hpp"
#include "console/speaker.hpp"
#include "main/hot_keys.hpp"
#include "main/main_screen.hpp"

namespace qw {

namespace {

constexpr std::string_view kBypass = "and bypass these informational messages.";
constexpr std::string_view kSetting = "setting. If you wish, you can add one to your login script";

struct NoteLine {
    int row;
    std::string_view text;
};

struct Setting {
    const char* variable;
    // A pointer to member, so that one loop in CheckEnvironment can fill a different field for
    // each entry.
    std::string ProgramState::*value;
    // Rows must lie within 11 to 20, which ClearMessageRows blanks, and ShowNote needs at least
    // one line.
    std::vector<NoteLine> note;
};

const std::array<Setting, 3>& Settings() {
    static const std::array<Setting, 3> settings = {{
        {"S_SERVER",
         &ProgramState::serverName,
         {{14, "Cannot find S_SERVER environment string for default server"},
          {15, kSetting},
          {16, kBypass}}},
        {"S_USER",
         &ProgramState::userName,
         {{14, "Cannot find S_USER environment string for current user"},
          {15, kSetting},
          {16, kBypass}}},
        {"S_FILEDIR",
         &ProgramState::fileDir,
         {{14, "Cannot find S_FILEDIR environment string for temporary"},
          {15, "file directory. If you wish, you can add one to your login script"},
          {16, kBypass},
          {18, "Will use the default directory, but you may have insufficient"},
          {19, "rights to continue."}}},
    }};
    return settings;
}

void ShowNote(ProgramState& state, const std::vector<NoteLine>& note) {
    Beep();
    ClearMessageRows();
    for (const NoteLine& line : note) PrintColouredAt(line.row, 5, line.text, attr::Info);
    Locate(note.front().row, 5);  // the hidden cursor at the note's start, for a screen reader
    GetAnswerKey(state);
    // A key such as Enter redraws the main screen and so removes the note; F3 and F5 do not redraw
    // it.
    HandleHotKey(state);
}

}  // namespace

void CheckEnvironment(ProgramState& state) {
    for (const Setting& setting : Settings()) {
        std::string& value = state.*setting.value;
        value = Environ(setting.variable);
        if (value.empty()) ShowNote(state, setting.note);
    }
}

}  // namespace qw
