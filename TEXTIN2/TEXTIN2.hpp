// The one-line text input box.
#pragma once

#include <string>

namespace qw {

// How an edit ended, as exitKey tells it; a function key gives its scan code instead
// (59-68, 84-113).
namespace exitkey {
constexpr int Accept = 0;
constexpr int Back = 1;
constexpr int Esc = 2;
}  // namespace exitkey

// Edits text in a field of fieldLength cells at the cursor; exitKey says how the edit ended
// (exitkey::). The edited text is written back on every exit.
void TEXTIN2(std::string& text, int fieldLength, int digitsOnly, int upperCase, int& exitKey,
             int attribute);

}  // namespace qw
