// How a failing test shows a keystroke: by the name tests type it with (Enter, F(7),
// Char('a'), Ctrl('C'), Pasted('x') ...), or by its character and scan code when it has none.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <utility>

#include "pc/machine/keys.hpp"
#include "pc/machine/machine.hpp"

namespace qw::pc {

namespace keystroke_names {

// 'a' for a printable ASCII character, else its code.
inline std::string Character(std::uint8_t ch) {
    // Codes outside 0x20 to 0x7E print as plain numbers, so 0xC4 gives 196 and cannot upset the
    // terminal or log.
    if (ch < 0x20 || ch > 0x7E) return std::to_string(int{ch});
    // A quote or backslash gets a backslash before it, so that the result still reads as a C++
    // character literal.
    const std::string escape = ch == '\'' || ch == '\\' ? "\\" : "";
    return "'" + escape + static_cast<char>(ch) + "'";
}

inline std::string Numbered(const char* form, int n) {
    return std::string(form) + "(" + std::to_string(n) + ")";
}

// Finds the letter by search: it makes the key for A to Z in turn and compares. The result is
// therefore upper case even for a key made from 'x', and "" when no letter gives this key.
inline std::string Lettered(const char* form, Keystroke key, Keystroke (*make)(char)) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (key == make(letter)) return std::string(form) + "(" + Character(letter) + ")";
    }
    return "";
}

inline std::string ExtendedName(int scan) {
    if (scan >= scan::F1 && scan <= scan::F10) return Numbered("F", scan - scan::F1 + 1);
    // The range is taken as three runs of ten consecutive codes. Index 14 picks kForms[1] and 14 %
    // 10 + 1, giving CtrlF(5); a gap or another order in the scan codes would give wrong names.
    if (scan >= scan::ShiftF1 && scan <= scan::AltF10) {
        static constexpr const char* kForms[] = {"ShiftF", "CtrlF", "AltF"};
        const int index = scan - scan::ShiftF1;
        return Numbered(kForms[index / 10], index % 10 + 1);
    }
    return Lettered("Alt", keys::Extended(scan), keys::Alt);
}

// The name tests type the key with; "" when it has none.
inline std::string Of(const Keystroke& key) {
    // The array size must equal the number of entries: a spare one would hold a null name.
    static const std::array<std::pair<Keystroke, const char*>, 24> kNamed = {{
        {keys::Esc, "Esc"},           {keys::Backspace, "Backspace"},
        {keys::Tab, "Tab"},           {keys::Enter, "Enter"},
        {keys::Space, "Space"},       {keys::ShiftTab, "ShiftTab"},
        {keys::F11, "F11"},           {keys::F12, "F12"},
        {keys::Home, "Home"},         {keys::Up, "Up"},
        {keys::PgUp, "PgUp"},         {keys::Left, "Left"},
        {keys::Right, "Right"},       {keys::End, "End"},
        {keys::Down, "Down"},         {keys::PgDn, "PgDn"},
        {keys::Ins, "Ins"},           {keys::Del, "Del"},
        {keys::CtrlLeft, "CtrlLeft"}, {keys::CtrlRight, "CtrlRight"},
        {keys::CtrlEnd, "CtrlEnd"},   {keys::CtrlPgDn, "CtrlPgDn"},
        {keys::CtrlHome, "CtrlHome"}, {keys::CtrlPgUp, "CtrlPgUp"},
    }};
    // A pasted key has a name only if it equals what keys::Pasted makes of its character; {13, 28,
    // true} does not, and PrintTo then shows its raw fields.
    if (key.pasted) {
        return key == keys::Pasted(key.ch) ? "Pasted(" + Character(key.ch) + ")" : "";
    }
    // The table goes before the general forms below, so a key that fits both takes the table's
    // name.
    for (const auto& [named, name] : kNamed) {
        if (key == named) return name;
    }
    if (key.ch == 0) return ExtendedName(key.scan);
    // The whole key is compared, not just the character: {13, 0} is Char(13), while {13, 99} falls
    // through and ends without a name.
    if (key == keys::Char(key.ch)) return "Char(" + Character(key.ch) + ")";
    return Lettered("Ctrl", key, keys::Ctrl);
}

}  // namespace keystroke_names

// googletest finds this overload by argument-dependent lookup, so it has to stay in a namespace
// associated with Keystroke.
inline void PrintTo(const Keystroke& key, std::ostream* os) {
    const std::string name = keystroke_names::Of(key);
    if (!name.empty()) {
        *os << name;
    } else {
        *os << (key.pasted ? "Pasted{" : "Keystroke{") << int{key.ch} << ", " << int{key.scan}
            << "}";
    }
}

}  // namespace qw::pc
