// Start-up, the display scheme and the main screen that the dialogue redraws again and again.
#pragma once

#include <string>
#include <string_view>

#include "main/state.hpp"

namespace qw {

constexpr std::string_view kTitle = " Quillwire ";
constexpr std::string_view kStatusLine = " F1=Help   F3=Calc  F5=Calendar   F10=Exit ";

// Fixed attributes of the main flow's own texts.
namespace attr {
constexpr int Info = 3;      // cyan on black
constexpr int Warning = 4;   // red on black
constexpr int Frame = 8;     // dark grey on black
constexpr int Leaving = 20;  // red on blue
}  // namespace attr

// Colour unless the adapter is a monochrome kind or "/B" stands anywhere in the command line.
bool DecideColourDisplay(int adapter, const std::string& commandLine);
ColourScheme SchemeFor(int adapter, bool colourDisplay);
// The input box's attribute, for a monochrome controller or a colour one.
int InputAttribute(bool monochromeController);

void StartUp(ProgramState& state);  // mouse reset, scheme, main screen
void SetUpMousePointer();           // after the environment check
void PrepareScreen(ProgramState& state);
void DrawMainScreen(const ProgramState& state);
void ClearMessageRows();  // rows 11 to 20 blank in the console colour

// Cursor to (row, column), then the text in the attribute.
void PrintColouredAt(int row, int column, std::string_view text, int attribute);
// A refusal in the message area: beep, the warning at row 14, four seconds to read it.
void ShowWarning(std::string_view text);

}  // namespace qw
