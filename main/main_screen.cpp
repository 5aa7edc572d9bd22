/*
 * Chooses the display colours at start-up and draws the screen that the other stages write on.
 * StartUp detects the adapter, derives the scheme from it and the command line, and stores both
 * results in the state, where the drawing functions read them. The remaining functions print at
 * fixed places and blank the message area between title and status line.
 */
#include "main/main_screen.hpp"

#include <algorithm>
#include <cctype>

#include "console/dos_services.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "console/speaker.hpp"

namespace qw {

namespace {

constexpr int kMessageTop = 11;
constexpr int kMessageBottom = 20;
constexpr double kWarningSeconds = 4;

// The range test relies on the order of the adapter constants from EgaColour to OtherCombination.
bool IsColourAdapter(int code) {
    return code == adapter::Cga ||
           (code >= adapter::EgaColour && code <= adapter::OtherCombination) ||
           code == adapter::VgaMonochromeInColour;
}

std::string SwitchText(const std::string& commandLine) {
    // For an empty or all-blank command line the search gives npos, which substr would reject with
    // an exception; min turns it into the length, and the result is empty.
    std::string text =
        commandLine.substr(std::min(commandLine.find_first_not_of(' '), commandLine.size()));
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

bool DecideColourDisplay(int adapter, const std::string& commandLine) {
    // SwitchText has upper-cased the line, so "/b" counts too, and so does "/B" inside a longer
    // word such as "/BAR".
    return IsColourAdapter(adapter) && SwitchText(commandLine).find("/B") == std::string::npos;
}

ColourScheme SchemeFor(int adapter, bool colourDisplay) {
    if (colourDisplay) return {adapter, 49, 48, 31, 30};
    return {adapter, 112, 112, 15, 7};
}

int InputAttribute(bool monochromeController) {
    constexpr int kInputExtra = 26;
    if (monochromeController) return MakeAttribute(0, 7) + kInputExtra;
    return MakeAttribute(7, 1) + kInputExtra;
}

void StartUp(ProgramState& state) {
    int mousePresent = 0;
    MouseReset(mousePresent);
    int adapter = DetectAdapter();
    state.colourDisplay = DecideColourDisplay(adapter, CommandLine());
    state.scheme = SchemeFor(adapter, state.colourDisplay);
    // ReturnToSystem takes an empty message as the sign of an ordinary exit.
    state.errorMessage.clear();
    // The scheme must be set by now, as both drawing calls colour the screen from it.
    PrepareScreen(state);
    DrawMainScreen(state);
}

void SetUpMousePointer() {
    int mousePresent = 0;
    MouseReset(mousePresent);
    MouseSetPointerColours(-2, 4);
    MouseSetPosition(1, 1);
    MouseShow();
}

void PrepareScreen(ProgramState& state) {
    state.inputAttr = InputAttribute(MonochromeController());
    ClearConsole();
    ColourRegion(1, 1, 25, 80, state.scheme.screenAttr);
}

void DrawMainScreen(const ProgramState& state) {
    ClearConsole();
    // Done before the title and status line are printed, because these carry an attribute of their
    // own.
    ColourRegion(1, 1, 25, 80, state.scheme.screenAttr);
    PrintColouredAt(2, 2, kTitle, attr::Info);
    PrintColouredAt(23, 5, kStatusLine, attr::Info);
}

void ClearMessageRows() {
    for (int row = kMessageTop; row <= kMessageBottom; ++row) {
        Locate(row, 1);
        ConsolePrint(std::string(80, ' '));
    }
}

// The cursor is moved for the text, so callers that want it elsewhere place it again afterwards.
void PrintColouredAt(int row, int column, std::string_view text, int attribute) {
    Locate(row, column);
    PrintColoured(std::string(text), attribute);
}

// The warning stays on the screen after the pause; removing it is left to the caller's next redraw
// or ClearMessageRows.
void ShowWarning(std::string_view text) {
    ClearMessageRows();
    Beep();
    PrintColouredAt(14, 5, text, attr::Warning);
    Pause(kWarningSeconds);
}

}  // namespace qw
