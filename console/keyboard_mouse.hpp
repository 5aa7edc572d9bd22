// Keyboard and mouse. Keys come as a KeyCode (character code, or minus the scan code) or as
// a key string: "" none waiting, one character, or "\0" followed by the scan code's character.
#pragma once

#include <string>

#include "pc/machine/scan_codes.hpp"

namespace qw {

namespace scan = pc::scan;  // the keys by scan code, for the modules

// Pasted text goes only into a text field: these three never give it, they drop a paste whole
// with one refusal sound.
int ReadKey();        // discards type-ahead, then waits for one key
std::string InKey();  // the next key string without waiting ("" when none: the machine idles)
// The next key string only when one is already waiting: "" at once otherwise, no idling.
std::string TypedAheadKey();
// For a text field: as InKey, and the characters of a paste too, with pasted set for them.
std::string InFieldKey(bool& pasted);
// Drops what is left waiting of a paste, with one refusal sound: the field has no room for it.
void RefusePaste();
void NumLockOn();
void NumLockOff();

void MouseReset(int& present);
bool MousePresent();
void MouseShow();
void MouseHide();
void MouseState(int& x, int& y, int& buttons);
void MousePresses(int button, int& status, int& count, int& x, int& y);
// The wheel's notches since the last call (towards the user positive), as wheel drivers
// count them; 0 without a mouse.
int MouseWheel();
void MouseSetPosition(int x, int y);
void MouseWindow(int top, int left, int bottom, int right);
void MouseSetPointerColours(int foreground, int background);
int MouseStateSize();
int MouseSaveState(std::string& buffer);
int MouseRestoreState(const std::string& buffer);
int MouseCellHeight();  // driver units per row: 8, or 7 on tall screens under the rule

}  // namespace qw
