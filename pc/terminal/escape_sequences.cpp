#include "pc/terminal/escape_sequences.hpp"

#include <array>
#include <string>
#include <vector>

#include "base/cp437/utf8.hpp"
#include "pc/machine/keys.hpp"

namespace qw::pc {

namespace {

constexpr char kEsc = '\x1b';

// Keys that take Shift, Ctrl and Alt forms.
enum class Named {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Home,
    Up,
    PgUp,
    Left,
    Right,
    End,
    Down,
    PgDn,
    Ins,
    Del
};

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// xterm's modifier parameter is 1 + these bits; the PC has no Meta, so it counts as Alt.
constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;
constexpr int kMetaBit = 8;

Modifiers FromParameter(int parameter) {
    int bits = parameter > 1 ? parameter - 1 : 0;
    return {(bits & kShiftBit) != 0, (bits & (kAltBit | kMetaBit)) != 0, (bits & kCtrlBit) != 0};
}

struct NavigationCodes {
    int plain, ctrl, alt;
};

// Scan codes of the PC's enhanced keyboard; Shift leaves these keys as they are.
constexpr std::array<NavigationCodes, 10> kNavigation = {{
    {71, 119, 151},  // Home
    {72, 141, 152},  // Up
    {73, 132, 153},  // PgUp
    {75, 115, 155},  // Left
    {77, 116, 157},  // Right
    {79, 117, 159},  // End
    {80, 145, 160},  // Down
    {81, 118, 161},  // PgDn
    {82, 146, 162},  // Ins
    {83, 147, 163},  // Del
}};

Keystroke Modified(Named key, Modifiers mods) {
    int index = static_cast<int>(key);
    if (key <= Named::F10) {
        int n = index + 1;
        if (mods.alt) return keys::AltF(n);
        if (mods.ctrl) return keys::CtrlF(n);
        if (mods.shift) return keys::ShiftF(n);
        return keys::F(n);
    }
    if (key <= Named::F12) {
        int offset = index - static_cast<int>(Named::F11);  // 0 or 1
        int base = mods.alt ? 139 : mods.ctrl ? 137 : mods.shift ? 135 : 133;
        return keys::Extended(base + offset);
    }
    const auto& codes =
        kNavigation[static_cast<std::size_t>(index - static_cast<int>(Named::Home))];
    return keys::Extended(mods.alt ? codes.alt : mods.ctrl ? codes.ctrl : codes.plain);
}

// The final letters of CSI and SS3 sequences for the named keys.
struct LetterKey {
    char final;
    Named key;
};
constexpr std::array<LetterKey, 10> kLetterKeys = {{
    {'A', Named::Up},
    {'B', Named::Down},
    {'C', Named::Right},
    {'D', Named::Left},
    {'H', Named::Home},
    {'F', Named::End},
    {'P', Named::F1},
    {'Q', Named::F2},
    {'R', Named::F3},
    {'S', Named::F4},
}};

std::optional<Named> NamedOfLetter(char final) {
    for (const LetterKey& entry : kLetterKeys)
        if (entry.final == final) return entry.key;
    return std::nullopt;
}

// CSI n ~: the VT220 numbering, with rxvt's and the Linux console's shifted F-keys (F13-F20
// are what Shift-F3 to Shift-F10 send there).
struct TildeNamed {
    int number;
    Named key;
};
constexpr std::array<TildeNamed, 20> kTildeNamed = {{
    {1, Named::Home}, {7, Named::Home}, {2, Named::Ins},  {3, Named::Del},  {4, Named::End},
    {8, Named::End},  {5, Named::PgUp}, {6, Named::PgDn}, {11, Named::F1},  {12, Named::F2},
    {13, Named::F3},  {14, Named::F4},  {15, Named::F5},  {17, Named::F6},  {18, Named::F7},
    {19, Named::F8},  {20, Named::F9},  {21, Named::F10}, {23, Named::F11}, {24, Named::F12},
}};

// F13-F20: Shift-F3 to Shift-F10.
struct TildeShifted {
    int number;
    int function;
};
constexpr std::array<TildeShifted, 8> kTildeShifted = {{
    {25, 3},
    {26, 4},
    {28, 5},
    {29, 6},
    {31, 7},
    {32, 8},
    {33, 9},
    {34, 10},
}};

std::optional<Keystroke> TildeKey(int number, Modifiers mods) {
    for (const TildeNamed& entry : kTildeNamed)
        if (entry.number == number) return Modified(entry.key, mods);
    for (const TildeShifted& entry : kTildeShifted)
        if (entry.number == number) return keys::ShiftF(entry.function);
    return std::nullopt;
}

// The parameters of a CSI or SS3 sequence: numbers separated by ';'. Empty ones are 0;
// a private marker or sub-parameters make the sequence one we do not use.
struct Parameters {
    std::vector<int> values;
    bool usable = true;
    int At(std::size_t i, int fallback) const {
        return i < values.size() && values[i] != 0 ? values[i] : fallback;
    }
};

Parameters ParseParameters(std::string_view text) {
    Parameters p;
    int value = 0;
    int digits = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (++digits > 5) p.usable = false;
            value = value * 10 + (c - '0');
        } else if (c == ';') {
            p.values.push_back(value);
            value = 0;
            digits = 0;
        } else {
            p.usable = false;
        }
        if (!p.usable) return p;
    }
    p.values.push_back(value);
    return p;
}

// Keys a sequence's last byte names on its own.
struct ByteKey {
    char byte;
    Keystroke key;
};

template <std::size_t N>
std::optional<Keystroke> KeyOfByte(const std::array<ByteKey, N>& table, char byte) {
    for (const ByteKey& entry : table)
        if (entry.byte == byte) return entry.key;
    return std::nullopt;
}

// rxvt's Shift-arrows: CSI a ... CSI d.
constexpr std::array<ByteKey, 4> kCsiLetterKeys = {{
    {'a', keys::Up},
    {'b', keys::Down},
    {'c', keys::Right},
    {'d', keys::Left},
}};

// rxvt's Ctrl-arrows (SS3 a ... SS3 d), and keypad Enter in application mode.
constexpr std::array<ByteKey, 5> kSs3LetterKeys = {{
    {'a', keys::Extended(141)},
    {'b', keys::Extended(145)},
    {'c', keys::CtrlRight},
    {'d', keys::CtrlLeft},
    {'M', keys::Enter},
}};

// Alt with a key whose byte is no letter or digit 1-9.
constexpr std::array<ByteKey, 7> kAltByteKeys = {{
    {'0', keys::Extended(129)},
    {'-', keys::Extended(130)},
    {'=', keys::Extended(131)},
    {'\x7f', keys::Extended(14)},  // Alt-Backspace
    {'\b', keys::Extended(14)},
    {'\r', keys::Extended(28)},  // Alt-Enter
    {'\t', keys::ShiftTab},      // what the Linux console sends for Shift-Tab
}};

// CSI n ~ with the modifiers in its parameter, and rxvt's forms with them in the final byte.
struct TildeForm {
    char final;
    std::optional<Modifiers> modifiers;  // none: from the parameter
};
constexpr std::array<TildeForm, 4> kTildeForms = {{
    {'~', std::nullopt},
    {'$', Modifiers{true, false, false}},  // rxvt Shift
    {'^', Modifiers{false, false, true}},  // rxvt Ctrl
    {'@', Modifiers{true, false, true}},
}};

Sequence Complete(std::size_t length, std::optional<Keystroke> key = std::nullopt) {
    Sequence s;
    s.length = length;
    s.key = key;
    return s;
}

Sequence Incomplete() {
    Sequence s;
    s.status = Sequence::Status::Incomplete;
    return s;
}

std::optional<Keystroke> CsiKey(const Parameters& p, char final) {
    if (final == 'Z') return keys::ShiftTab;
    if (auto named = NamedOfLetter(final)) return Modified(*named, FromParameter(p.At(1, 1)));
    if (auto key = KeyOfByte(kCsiLetterKeys, final)) return key;
    for (const TildeForm& form : kTildeForms)
        if (form.final == final)
            return TildeKey(p.At(0, 0), form.modifiers.value_or(FromParameter(p.At(1, 1))));
    return std::nullopt;
}

std::optional<Keystroke> Ss3Key(const Parameters& p, char final) {
    // Old forms put the modifier first (Esc O 5 P); newer ones second (Esc O 1 ; 5 P).
    int modifier = p.values.size() > 1 ? p.At(1, 1) : p.At(0, 1);
    if (auto named = NamedOfLetter(final)) return Modified(*named, FromParameter(modifier));
    if (auto key = KeyOfByte(kSs3LetterKeys, final)) return key;
    // The keypad's other keys in application mode: Esc O j ... Esc O y.
    constexpr std::string_view kKeypad = "*+,-./0123456789";
    if (final >= 'j' && final <= 'y') {
        char c = kKeypad[static_cast<std::size_t>(final - 'j')];
        return keys::Char(static_cast<std::uint8_t>(c));
    }
    if (final == 'X') return keys::Char('=');
    return std::nullopt;
}

std::optional<MouseReport> SgrMouse(std::string_view parameters, char final) {
    auto p = ParseParameters(parameters);
    if (!p.usable || p.values.size() != 3) return std::nullopt;
    MouseReport report{p.values[0], p.values[1], p.values[2], final == 'm', true};
    if (report.column < 1 || report.row < 1) return std::nullopt;
    return report;
}

// Esc [ M followed by three bytes, each offset by 32.
Sequence X10Mouse(std::string_view bytes) {
    if (bytes.size() < 6) return Incomplete();
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]) - 32; };
    Sequence s = Complete(6);
    if (at(3) >= 0 && at(4) >= 1 && at(5) >= 1) s.mouse = MouseReport{at(3), at(4), at(5)};
    return s;
}

bool IsParameterByte(char c) {
    return c >= 0x30 && c <= 0x3F;
}
bool IsIntermediateByte(char c) {
    return c >= 0x20 && c <= 0x2F && c != '$';
}
bool IsFinalByte(char c) {
    return (c >= 0x40 && c <= 0x7E) || c == '$';
}

// Finds the end of a CSI or SS3 sequence whose parameters start at `start`: the index of
// its final byte, or npos with `incomplete` set when the bytes end first. A byte that does
// not belong ends the sequence as malformed: npos, not incomplete.
std::size_t FindFinal(std::string_view bytes, std::size_t start, bool& incomplete) {
    incomplete = false;
    std::size_t i = start;
    while (i < bytes.size() && IsParameterByte(bytes[i])) ++i;
    while (i < bytes.size() && IsIntermediateByte(bytes[i])) ++i;
    if (i >= bytes.size()) {
        incomplete = i < kMaxSequenceLength;
        return std::string_view::npos;
    }
    return IsFinalByte(bytes[i]) ? i : std::string_view::npos;
}

// The length to drop for a sequence that ended badly: up to the byte that does not belong.
std::size_t MalformedLength(std::string_view bytes, std::size_t start) {
    std::size_t i = start;
    while (i < bytes.size() && i < kMaxSequenceLength &&
           (IsParameterByte(bytes[i]) || IsIntermediateByte(bytes[i])))
        ++i;
    return i;
}

// CSI ? mode ; state $ y, the answer to a DECRQM question: taken whole, so that its last
// letter is never a key.
Sequence ModeAnswer(std::string_view bytes, std::size_t dollar) {
    if (dollar + 1 >= bytes.size()) return Incomplete();
    if (bytes[dollar + 1] != 'y') return Complete(dollar + 1);
    Sequence s = Complete(dollar + 2);
    auto p = ParseParameters(bytes.substr(3, dollar - 3));
    if (p.usable && p.values.size() == 2) s.mode = ModeReport{p.values[0], p.values[1]};
    return s;
}

Sequence ParseCsi(std::string_view bytes) {
    if (bytes.size() < 3) return Incomplete();
    if (bytes[2] == 'M') return X10Mouse(bytes);
    if (bytes[2] == '[') {  // the Linux console's F1-F5: Esc [ [ A ... Esc [ [ E
        if (bytes.size() < 4) return Incomplete();
        char c = bytes[3];
        if (c >= 'A' && c <= 'E') return Complete(4, keys::F(c - 'A' + 1));
        return Complete(IsFinalByte(c) ? 4 : 3);
    }
    bool incomplete = false;
    std::size_t final = FindFinal(bytes, 2, incomplete);
    if (incomplete) return Incomplete();
    if (final == std::string_view::npos) return Complete(MalformedLength(bytes, 2));
    std::string_view parameters = bytes.substr(2, final - 2);
    char last = bytes[final];
    if (last == '$' && !parameters.empty() && parameters[0] == '?') return ModeAnswer(bytes, final);
    Sequence s = Complete(final + 1);
    if (!parameters.empty() && parameters[0] == '<') {
        if (last == 'M' || last == 'm') s.mouse = SgrMouse(parameters.substr(1), last);
        return s;
    }
    auto p = ParseParameters(parameters);
    if (p.usable) s.key = CsiKey(p, last);
    return s;
}

Sequence ParseSs3(std::string_view bytes) {
    if (bytes.size() < 3) return Incomplete();
    if (!IsParameterByte(bytes[2]) && !IsFinalByte(bytes[2]))
        return Complete(2, keys::Alt('O'));  // Alt-O, then a byte of its own
    bool incomplete = false;
    std::size_t final = FindFinal(bytes, 2, incomplete);
    if (incomplete) return Incomplete();
    if (final == std::string_view::npos) return Complete(MalformedLength(bytes, 2));
    auto p = ParseParameters(bytes.substr(2, final - 2));
    Sequence s = Complete(final + 1);
    if (p.usable) s.key = Ss3Key(p, bytes[final]);
    return s;
}

// Alt with a key sequence after it: rxvt sends Esc before the sequence of the plain key.
Sequence ParseAltSequence(std::string_view bytes) {
    Sequence inner = ParseEscape(bytes.substr(1));
    if (inner.status == Sequence::Status::Incomplete) return inner;
    inner.length += 1;
    if (inner.key && inner.key->ch == 0) {
        auto alt = inner.key->scan;
        // Re-derive the Alt form from the plain key's scan code.
        for (int n = 1; n <= 10; ++n)
            if (alt == keys::F(n).scan || alt == keys::ShiftF(n).scan || alt == keys::CtrlF(n).scan)
                return Complete(inner.length, keys::AltF(n));
        for (const auto& codes : kNavigation)
            if (alt == codes.plain || alt == codes.ctrl)
                return Complete(inner.length, keys::Extended(codes.alt));
        if (alt == keys::F11.scan || alt == keys::F12.scan)
            return Complete(inner.length, keys::Extended(alt + 6));
    }
    return Complete(inner.length);  // Alt with anything else is not a PC key
}

// Alt with a plain key: Esc followed by the key's byte.
Sequence ParseAltKey(std::string_view bytes) {
    char c = bytes[1];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Complete(2, keys::Alt(c));
    if (c >= '1' && c <= '9') return Complete(2, keys::Extended(120 + (c - '1')));
    if (auto key = KeyOfByte(kAltByteKeys, c)) return Complete(2, key);
    if (static_cast<unsigned char>(c) >= 0x80) {  // Alt with a character beyond ASCII
        auto step = base::utf8::Decode(bytes.substr(1));
        if (step.kind == base::utf8::Step::Kind::Incomplete) return Incomplete();
        return Complete(1 + step.length);
    }
    return Complete(2);
}

}  // namespace

Sequence ParseEscape(std::string_view bytes) {
    if (bytes.size() < 2) return Incomplete();
    switch (bytes[1]) {
        case '[':
            return ParseCsi(bytes);
        case 'O':
            return ParseSs3(bytes);
        case kEsc:
            if (bytes.size() < 3) return Incomplete();
            if (bytes[2] == '[' || bytes[2] == 'O') return ParseAltSequence(bytes);
            return Complete(1, keys::Esc);
        default:
            return ParseAltKey(bytes);
    }
}

Sequence ResolveStale(std::string_view bytes) {
    if (bytes.size() == 1) return Complete(1, keys::Esc);
    if (bytes.size() == 2 && bytes[1] == 'O') return Complete(2, keys::Alt('O'));
    if (bytes[1] == kEsc) return Complete(1, keys::Esc);
    return Complete(bytes.size());
}

}  // namespace qw::pc
