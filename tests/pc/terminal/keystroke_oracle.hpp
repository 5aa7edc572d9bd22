// What the decoder may ever hand the machine, stated apart from the decoder's own tables:
// the random-input test checks every event against it.
#pragma once

#include <set>

#include "pc/terminal/key_decoder.hpp"

namespace qw::test {

// Scan codes of PC keys that have no character.
inline const std::set<int>& ExtendedScanCodes() {
    static const std::set<int> codes = [] {
        std::set<int> s = {3, 14, 15, 28};
        for (int c = 16; c <= 25; ++c) s.insert(c);  // Alt-Q ... Alt-P
        for (int c = 30; c <= 38; ++c) s.insert(c);  // Alt-A ... Alt-L
        for (int c = 44; c <= 50; ++c) s.insert(c);  // Alt-Z ... Alt-M
        for (int c = 59; c <= 68; ++c) s.insert(c);  // F1 ... F10
        for (int c : {71, 72, 73, 75, 77, 79, 80, 81, 82, 83}) s.insert(c);
        for (int c = 84; c <= 113; ++c) s.insert(c);   // Shift-, Ctrl-, Alt-F1 ... F10
        for (int c = 115; c <= 141; ++c) s.insert(c);  // Ctrl keys, Alt digits, F11, F12
        for (int c : {145, 146, 147, 151, 152, 153, 155, 157, 159, 160, 161, 162, 163}) s.insert(c);
        return s;
    }();
    return codes;
}

inline bool IsValidKeystroke(const pc::Keystroke& key) {
    if (key.ch == 0) return ExtendedScanCodes().count(key.scan) == 1;
    return key.ch != 0x7F;  // a character (control keys have theirs); never a bare DEL
}

inline bool IsValidMouseEvent(const pc::MouseEvent& event) {
    if (event.row < 1 || event.column < 1) return false;
    if (event.kind == pc::MouseEvent::Kind::Wheel)
        return event.button == 0 && (event.notches == 1 || event.notches == -1);
    if (event.kind == pc::MouseEvent::Kind::Move) return event.button >= 0 && event.button <= 3;
    return event.button >= 1 && event.button <= 3;
}

inline bool IsValidEvent(const pc::InputEvent& event) {
    if (std::holds_alternative<pc::Refusal>(event)) return true;
    if (const auto* key = std::get_if<pc::Keystroke>(&event)) {
        // A pasted key is a character, never a control key.
        if (key->pasted && key->ch < 0x20) return false;
        return IsValidKeystroke(*key);
    }
    return IsValidMouseEvent(std::get<pc::MouseEvent>(event));
}

}  // namespace qw::test
