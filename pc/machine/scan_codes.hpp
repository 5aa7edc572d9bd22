// The PC keyboard's scan codes by name, as BIOS keystrokes carry them: the one list every
// layer names keys from.
#pragma once

namespace qw::pc::scan {

constexpr int Esc = 1;
constexpr int Backspace = 14;
constexpr int Tab = 15;
constexpr int ShiftTab = 15;  // with character 0
constexpr int AltR = 19;
constexpr int Enter = 28;
constexpr int AltC = 46;
constexpr int Space = 57;

constexpr int F1 = 59;  // F1..F10: 59..68
constexpr int F3 = 61;
constexpr int F5 = 63;
constexpr int F10 = 68;
constexpr int ShiftF1 = 84;  // shifted, control and alt F1..F10: 84..113
constexpr int AltF10 = 113;
constexpr int F11 = 133;
constexpr int F12 = 134;

constexpr int Home = 71;
constexpr int Up = 72;
constexpr int PgUp = 73;
constexpr int Left = 75;
constexpr int Right = 77;
constexpr int End = 79;
constexpr int Down = 80;
constexpr int PgDn = 81;
constexpr int Ins = 82;
constexpr int Del = 83;
constexpr int CtrlLeft = 115;
constexpr int CtrlRight = 116;
constexpr int CtrlEnd = 117;
constexpr int CtrlPgDn = 118;
constexpr int CtrlHome = 119;
constexpr int CtrlPgUp = 132;

// F1..F10 and their shifted, control and alt forms.
constexpr bool IsFunctionKey(int code) {
    return (code >= F1 && code <= F10) || (code >= ShiftF1 && code <= AltF10);
}

}  // namespace qw::pc::scan
