// PC keystrokes by name: what the hosts produce and what tests type.
#pragma once

#include <cstdint>

#include "platform/machine.hpp"

namespace qw::pc::keys {

constexpr Keystroke Esc{27, 1};
constexpr Keystroke Backspace{8, 14};
constexpr Keystroke Tab{9, 15};
constexpr Keystroke Enter{13, 28};
constexpr Keystroke Space{32, 57};
constexpr Keystroke ShiftTab{0, 15};

constexpr Keystroke Extended(int scan) { return Keystroke{0, static_cast<std::uint8_t>(scan)}; }

constexpr Keystroke F(int n) { return Extended(58 + n); }       // F1..F10: 59..68
constexpr Keystroke ShiftF(int n) { return Extended(83 + n); }  // 84..93
constexpr Keystroke CtrlF(int n) { return Extended(93 + n); }   // 94..103
constexpr Keystroke AltF(int n) { return Extended(103 + n); }   // 104..113
constexpr Keystroke F11 = Extended(133);
constexpr Keystroke F12 = Extended(134);

constexpr Keystroke Home = Extended(71);
constexpr Keystroke Up = Extended(72);
constexpr Keystroke PgUp = Extended(73);
constexpr Keystroke Left = Extended(75);
constexpr Keystroke Right = Extended(77);
constexpr Keystroke End = Extended(79);
constexpr Keystroke Down = Extended(80);
constexpr Keystroke PgDn = Extended(81);
constexpr Keystroke Ins = Extended(82);
constexpr Keystroke Del = Extended(83);
constexpr Keystroke CtrlLeft = Extended(115);
constexpr Keystroke CtrlRight = Extended(116);
constexpr Keystroke CtrlEnd = Extended(117);
constexpr Keystroke CtrlPgDn = Extended(118);
constexpr Keystroke CtrlHome = Extended(119);
constexpr Keystroke CtrlPgUp = Extended(132);

// Scan code of a letter key on the US layout (0 for a character that is not a letter).
constexpr int LetterScan(char letter) {
    constexpr const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr int starts[] = {16, 30, 44};
    char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i] != 0; ++i)
            if (rows[r][i] == upper) return starts[r] + i;
    return 0;
}

constexpr Keystroke Alt(char letter) { return Extended(LetterScan(letter)); }
constexpr Keystroke Ctrl(char letter) {
    char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    return Keystroke{static_cast<std::uint8_t>(upper - 64),
                     static_cast<std::uint8_t>(LetterScan(letter))};
}
// A key that types a character (code page 437 code).
constexpr Keystroke Char(std::uint8_t code) {
    return Keystroke{code, static_cast<std::uint8_t>(LetterScan(static_cast<char>(code)))};
}

// A character of pasted text, with the scan code its key would have.
constexpr Keystroke Pasted(std::uint8_t code) {
    Keystroke key = code == ' ' ? Space : Char(code);
    key.pasted = true;
    return key;
}

}  // namespace qw::pc::keys
