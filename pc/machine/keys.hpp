// PC keystrokes by name: what the hosts produce and what tests type.
#pragma once

#include <cstdint>

#include "pc/machine/machine.hpp"
#include "pc/machine/scan_codes.hpp"

namespace qw::pc::keys {

// Pairs character codes with scan codes to make the keystrokes a PC keyboard would give. Keys that
// type no character carry code 0 and are told apart by scan code alone, which is what Extended
// builds. Alt, Ctrl and Char take their scan code from LetterScan, so for anything but a letter it
// is 0.
constexpr Keystroke Esc{27, scan::Esc};
constexpr Keystroke Backspace{8, scan::Backspace};
constexpr Keystroke Tab{9, scan::Tab};
constexpr Keystroke Enter{13, scan::Enter};
constexpr Keystroke Space{32, scan::Space};
constexpr Keystroke ShiftTab{0, scan::ShiftTab};

constexpr Keystroke Extended(int scan) {
    return Keystroke{0, static_cast<std::uint8_t>(scan)};
}

// Takes 1 to 10; F11 and F12 do not follow on from F10 and have constants of their own.
constexpr Keystroke F(int n) {
    return Extended(scan::F1 - 1 + n);
}
constexpr Keystroke ShiftF(int n) {
    return Extended(scan::ShiftF1 - 1 + n);
}  // 84..93
constexpr Keystroke CtrlF(int n) {
    return Extended(93 + n);
}  // 94..103
constexpr Keystroke AltF(int n) {
    return Extended(103 + n);
}  // 104..113
constexpr Keystroke F11 = Extended(scan::F11);
constexpr Keystroke F12 = Extended(scan::F12);

constexpr Keystroke Home = Extended(scan::Home);
constexpr Keystroke Up = Extended(scan::Up);
constexpr Keystroke PgUp = Extended(scan::PgUp);
constexpr Keystroke Left = Extended(scan::Left);
constexpr Keystroke Right = Extended(scan::Right);
constexpr Keystroke End = Extended(scan::End);
constexpr Keystroke Down = Extended(scan::Down);
constexpr Keystroke PgDn = Extended(scan::PgDn);
constexpr Keystroke Ins = Extended(scan::Ins);
constexpr Keystroke Del = Extended(scan::Del);
constexpr Keystroke CtrlLeft = Extended(scan::CtrlLeft);
constexpr Keystroke CtrlRight = Extended(scan::CtrlRight);
constexpr Keystroke CtrlEnd = Extended(scan::CtrlEnd);
constexpr Keystroke CtrlPgDn = Extended(scan::CtrlPgDn);
constexpr Keystroke CtrlHome = Extended(scan::CtrlHome);
constexpr Keystroke CtrlPgUp = Extended(scan::CtrlPgUp);

// Scan code of a letter key on the US layout (0 for a character that is not a letter).
constexpr int LetterScan(char letter) {
    // Scan codes run on along each keyboard row, so a letter's code is its row's start plus its
    // position: S is second in the row from 30, giving 31.
    constexpr const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr int starts[] = {16, 30, 44};
    char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i] != 0; ++i)
            if (rows[r][i] == upper) return starts[r] + i;
    return 0;
}

// Alt with A gives character 0 and scan code 30, in either case of the letter.
constexpr Keystroke Alt(char letter) {
    return Extended(LetterScan(letter));
}
constexpr Keystroke Ctrl(char letter) {
    char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    // Control codes count from 64, so C, code 67, gives 3 with scan code 46. The letter must be in
    // upper case first, or the result would be 32 too high.
    return Keystroke{static_cast<std::uint8_t>(upper - 64),
                     static_cast<std::uint8_t>(LetterScan(letter))};
}
// A key that types a character (code page 437 code).
constexpr Keystroke Char(std::uint8_t code) {
    // A digit gets scan code 0, so Char of "1" is 49 with 0.
    return Keystroke{code, static_cast<std::uint8_t>(LetterScan(static_cast<char>(code)))};
}

// A character of pasted text, with the scan code its key would have.
constexpr Keystroke Pasted(std::uint8_t code) {
    // Char would give a blank scan code 0, unlike the space bar, so it is picked out here.
    Keystroke key = code == ' ' ? Space : Char(code);
    // The mark counts in comparisons: a pasted letter is not equal to the same letter typed.
    key.pasted = true;
    return key;
}

}  // namespace qw::pc::keys
