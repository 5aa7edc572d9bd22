// The one-line text input box.
#pragma once

#include <string>

namespace qw {

// Edits text in a field of fieldLength cells at the cursor. exitKey: 0 accept, 1 back,
// 2 Esc, or the scan code of the function key that ended the edit (59-68, 84-113). The
// edited text is written back on every exit.
void TEXTIN2(std::string& text, int fieldLength, int digitsOnly, int upperCase, int& exitKey,
             int attribute);

}  // namespace qw
