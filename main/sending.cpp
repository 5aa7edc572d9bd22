#include "main/sending.hpp"

#include <algorithm>
#include <string_view>

#include "console/box_lines.hpp"
#include "console/dos_services.hpp"
#include "console/errors.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/programs.hpp"
#include "console/screen.hpp"
#include "console/speaker.hpp"
#include "lists/PICKLIST.hpp"
#include "main/main_screen.hpp"

namespace qw {

namespace {

constexpr int kMostPicks = 20;
constexpr double kReadSeconds = 4;
constexpr double kAfterSendingSeconds = 5;

void ShowInstructions(int pickLimit) {
    PrintColouredAt(2, 30, " Select users who will receive message with ", attr::Info);
    PrintColouredAt(3, 30, " ENTER or SPACEBAR keys, and/or mouse. ", attr::Info);
    PrintColouredAt(5, 30, " Choose up to  " + std::to_string(pickLimit) + " users. ", attr::Info);
    PrintColouredAt(7, 30, "Press [ESC] when done.", attr::Info);
}

// The pick list opens at the cursor: row 4, column 1, the text cursor hidden.
void PlaceListWindow() {
    Locate(3, 2);
    HideCursor();
    ConsoleNewLine();
}

// PICKLIST reports through picks and pickCount, so picks must be large enough beforehand. The
// mouse pointer is shown for the list and hidden again before further text is printed.
int RunPickList(std::vector<std::string>& items, std::vector<int>& picks,
                const ProgramState& state) {
    int pickCount = 0;
    MouseSetPointerColours(-2, -2);
    MouseShow();
    PICKLIST(items, picks, pickCount, state.scheme);
    MouseHide();
    return pickCount;
}

void ShowSelectionWarning(std::string_view text) {
    Beep();
    Locate(20, 5);
    // From column 5, 75 blanks reach column 79; the rest of the screen, the list included, stays
    // in view.
    ConsolePrint(std::string(75, ' '));
    PrintColouredAt(20, 5, text, attr::Warning);
    Pause(kReadSeconds);
}

bool EveryoneWithOthers(const std::vector<std::string>& chosen) {
    // EVERYONE alone is accepted; together with another entry it is refused, since those users
    // would be addressed twice.
    return chosen.size() > 1 && std::find(chosen.begin(), chosen.end(), kEveryone) != chosen.end();
}

std::string Repeat(char c, int count) {
    return std::string(static_cast<std::size_t>(count), c);
}

void ShowMessageFrame(const std::string& messageText) {
    const BoxLines& lines = box::Single;
    const std::string top = lines.topLeft + Repeat(lines.horizontal, 53) + lines.topRight;
    const std::string middle = lines.vertical + Repeat(' ', 53) + lines.vertical + " ";
    const std::string bottom = lines.bottomLeft + Repeat(lines.horizontal, 53) + lines.bottomRight;
    PrintColouredAt(6, 18, middle, attr::Frame);
    PrintColouredAt(8, 18, middle, attr::Frame);
    PrintColouredAt(6, 20, "Current message reads  :", attr::Info);
    PrintColouredAt(5, 18, top, attr::Frame);
    PrintColouredAt(7, 18, middle, attr::Frame);
    PrintColouredAt(9, 18, bottom, attr::Frame);
    PrintColouredAt(8, 20, messageText, attr::Info);
    PrintColouredAt(12, 20, "Sending message ...", attr::Info);
    Locate(6, 20);  // the hidden cursor at the report's start, for a screen reader
}

}  // namespace

std::vector<std::string> MakePickItems(const ProgramState& state) {
    // userCount is one more than the number of names. With 3, the names are at 1 and 2, EVERYONE
    // at 3 and the empty end mark at 4, five entries with the unused first. It must be at least 1,
    // or EVERYONE would land in entry 0.
    std::vector<std::string> items(static_cast<std::size_t>(state.userCount) + 2);
    for (int i = 1; i < state.userCount; ++i) items[i] = state.userNames[i];
    items[state.userCount] = kEveryone;
    // The list ends at its first empty entry (a short user line): the pick list expects
    // nothing behind it, so what follows, EVERYONE included, is not offered.
    auto end = std::find(items.begin() + 1, items.end(), std::string{});
    // If entry 2 of 4 is empty, entries 3 and 4 are emptied as well. The search skips entry 0,
    // which is empty by design, and finds the end mark at the latest.
    std::fill(end, items.end(), std::string{});
    return items;
}

std::vector<std::string> SelectRecipients(ProgramState& state) {
    for (;;) {
        std::vector<std::string> items = MakePickItems(state);
        // userCount also equals the number of entries offered when no name is empty, EVERYONE
        // included: 3 gives a limit of 3, while 35 gives 20.
        state.pickLimit = MinInt(kMostPicks, state.userCount);
        // One more than the limit, because picks are stored from position 1.
        std::vector<int> picks(static_cast<std::size_t>(state.pickLimit) + 1, 0);
        ClearConsole();
        ShowInstructions(state.pickLimit);
        PlaceListWindow();
        int pickCount = RunPickList(items, picks, state);
        if (pickCount <= 0) {
            ShowSelectionWarning(" No users selected ... exiting ");
            state.report.AddNotice("No users selected");
            // Choosing nobody is an ordinary end with status kExitDone. The warning has already
            // paused, so ReturnToSystem and its farewell are not used.
            throw ProgramExit{kExitDone};
        }
        DrawMainScreen(state);
        std::vector<std::string> chosen;
        // The names are copied out, so they outlive this round's item list.
        for (int k = 1; k <= pickCount; ++k) chosen.push_back(items[picks[k]]);
        if (!EveryoneWithOthers(chosen)) return chosen;
        // The next round builds the items and picks afresh, so the refused choice is not kept.
        ShowSelectionWarning(" Do not select both individual users and the group EVERYONE! ");
        DrawMainScreen(state);
    }
}

void BindBlanks(std::string& messageText) {
    ReplaceChar(messageText, " ", "\xFF");
}

std::vector<std::string> SendArguments(const std::string& messageText,
                                       const std::string& serverName,
                                       const std::string& recipient) {
    // The first element is the command's name as the program sees it; the path to run is passed
    // separately. Server "MAIN" and recipient "ANN" give "MAIN/ANN".
    return {kSendCommand, messageText, serverName + "/" + recipient};
}

void SendMessages(ProgramState& state, const std::vector<std::string>& recipients) {
    // Found on the PATH with the list command, before the directory changed: "" when there
    // was none, which each run then reports as a missing command.
    const std::string& program = state.sendProgram;
    ShowMessageFrame(state.messageText);
    Pause(kReadSeconds);
    // The send command says by its exit status whether the message reached the recipient;
    // a script must be able to tell that something was not sent.
    bool allSent = true;
    for (const std::string& recipient : recipients) {
        ClearConsole();
        std::string shown;
        const int status = RunProgram(SendArguments(state.messageText, state.serverName, recipient),
                                      {.program = program, .shown = &shown});
        state.report.AddCommandOutput(shown);
        allSent = allSent && status == 0;
    }
    Pause(kAfterSendingSeconds);
    ClearConsole();
    throw ProgramExit{allSent ? kExitDone : kExitFailed};
}

}  // namespace qw
