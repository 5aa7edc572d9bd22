#include "main/hot_keys.hpp"

#include "CALC/CALC.hpp"
#include "CALENDAR/CALENDAR.hpp"
#include "MSGBOX/MSGBOX.hpp"
#include "console/dos_services.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "main/error_exit.hpp"
#include "main/main_screen.hpp"

namespace qw {

namespace {

constexpr int kHelpWidth = 64;
constexpr int kHelpTopRow = 3;

// The pop-ups of F3 and F5 test the adapter code themselves, so "/B" does not reach them.
bool PopUpInColour() {
    const int code = DetectAdapter();
    return code == adapter::Cga || code == adapter::EgaColour || code == adapter::VgaColour ||
           code == adapter::OtherCombination || code == adapter::EgaColourSwitched;
}

void RunCalculator() {
    bool colour = PopUpInColour();
    NumLockOn();
    CALC(4, 55, colour ? 11 : 15, colour ? 1 : 0);
    NumLockOff();
}

void ShowCalendar() {
    bool colour = PopUpInColour();
    int frameAttr = colour ? 1 : 2;
    int textAttr = colour ? 14 : 15;
    std::string date = DateString();  // MM-DD-YYYY
    int month = std::stoi(date.substr(0, 2));
    int day = std::stoi(date.substr(3, 2));
    int year = std::stoi(date.substr(6, 4));
    CALENDAR(month, day, year, 3, 52, frameAttr, textAttr, 1);
    // While it shows, the hidden cursor stands on the marked day, for a screen reader.
    const int row = CursorRow();
    const int column = CursorColumn();
    int dayRow = 0, dayColumn = 0;
    CalendarDayCell(month, day, year, 3, 52, dayRow, dayColumn);
    Locate(dayRow, dayColumn);
    ReadKey();
    Locate(row, column);
    CALENDAR(month, day, year, 3, 52, frameAttr, textAttr, 0);
}

// "7" gives 7; "0" and characters that are not digits both give 0, so the code alone cannot tell
// them apart.
int DecimalValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

Answer AnswerFromKey(const std::string& key) {
    if (key.size() == 2) {
        // The scan code's character is kept as it is: upper-casing it would turn
        // Ctrl-F4, Ctrl-F8 and Ctrl-Left into the answers A, E and S, and Ctrl-F7 into F10.
        int scan = static_cast<unsigned char>(key[1]);
        return {key.substr(1), scan >= hotkey::FirstScan ? scan : 0};
    }
    std::string answer = key;
    for (char& c : answer)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return {answer, answer.empty() ? 0 : DecimalValue(answer[0])};
}

void GetAnswerKey(ProgramState& state) {
    std::string key;
    // Asks again until InKey returns something, so AnswerFromKey gets a key that is not empty from
    // here.
    do key = InKey();
    while (key.empty());
    Answer read = AnswerFromKey(key);
    state.answer = read.answer;
    state.answerCode = read.answerCode;
}

void HandleHotKey(ProgramState& state) {
    switch (state.answerCode) {
        case hotkey::Help:
            ShowHelp(state);
            DrawMainScreen(state);
            break;
        case hotkey::Calculator:
            RunCalculator();
            break;
        case hotkey::Calendar:
            ShowCalendar();
            break;
        case hotkey::Exit:
            // No break is needed: the call throws and cannot fall through to the redraw.
            ReturnToSystem(state);
        default:
            DrawMainScreen(state);
            break;
    }
}

void ShowHelp(ProgramState& state) {
    state.helpText = HelpText();
    Locate(kHelpTopRow, CursorColumn());
    MSGBOX(state.helpText, kHelpWidth, state.scheme);
    // The box leaves the cursor on its bottom-left corner; while it is read, the hidden
    // cursor stands at the start of its text, where a screen reader begins.
    const int row = CursorRow();
    const int column = CursorColumn();
    Locate(kHelpTopRow + 1, column + 2);
    ReadKey();
    Locate(row, column);
    MSGBOX("", 0, state.scheme);
    state.helpText.clear();
}

}  // namespace qw
