// The one-key answers and the function keys of the status line: help, calculator,
// calendar, exit; any other key redraws the main screen.
#pragma once

#include <string>

#include "console/keyboard_mouse.hpp"
#include "main/state.hpp"

namespace qw {

namespace hotkey {
constexpr int Help = scan::F1;
constexpr int Calculator = scan::F3;
constexpr int Calendar = scan::F5;
constexpr int Exit = scan::F10;
constexpr int FirstScan = scan::F1;  // codes from F1 up are keys without a character
}  // namespace hotkey

// What one key read as an answer gives.
struct Answer {
    std::string answer;  // a character upper-cased, or the scan code's character
    int answerCode = 0;
};
// key is a key string: one character, or "\0" and
// the scan code's character.
Answer AnswerFromKey(const std::string& key);

// Waits for one key and sets state.answer and state.answerCode from it.
void GetAnswerKey(ProgramState& state);
// Acts on state.answerCode; F10 does not return.
void HandleHotKey(ProgramState& state);
void ShowHelp(ProgramState& state);

// The help text: fourteen lines joined.
std::string HelpText();

}  // namespace qw
