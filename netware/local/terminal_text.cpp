#include "netware/local/terminal_text.hpp"

#include <strings.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "base/cp437/cp437.hpp"
#include "base/cp437/utf8.hpp"
#include "netware/local/character_tables.hpp"
#include "netware/local/character_widths.hpp"
#include "netware/local/command_line_characters.hpp"

namespace qw::netware {
namespace {

constexpr char32_t kEscape = 0x1B;
constexpr char32_t kBell = 0x07;
constexpr char32_t kC1Csi = 0x9B;
constexpr char32_t kC1StringEnd = 0x9C;

bool IsFinal(char32_t c) {
    return c >= 0x40 && c <= 0x7E;
}
bool IsIntermediate(char32_t c) {
    return c >= 0x20 && c <= 0x2F;
}

// After ESC [ or CSI: parameters and intermediates up to a final byte. Anything else ends
// the sequence and is left to the caller.
std::size_t SkipControlSequence(std::u32string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] >= 0x20 && text[pos] <= 0x3F) ++pos;
    if (pos < text.size() && IsFinal(text[pos])) ++pos;
    return pos;
}

// After ESC ] (and the other string introducers, also as C1): up to BEL, ESC \ or ST.
std::size_t SkipControlString(std::u32string_view text, std::size_t pos) {
    // A string without a terminator swallows the rest of the text. An ESC that is not followed by
    // a backslash counts as part of the string.
    while (pos < text.size()) {
        const char32_t c = text[pos++];
        if (c == kBell || c == kC1StringEnd) break;
        if (c == kEscape && pos < text.size() && text[pos] == '\\') return pos + 1;
    }
    return pos;
}

bool IntroducesString(char32_t c) {
    return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_';
}
bool IsC1StringIntroducer(char32_t c) {
    return c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F;
}

// The position after the escape sequence that starts with the ESC at pos.
std::size_t SkipEscapeSequence(std::u32string_view text, std::size_t pos) {
    // An ESC at the very end is consumed alone.
    ++pos;
    if (pos >= text.size()) return pos;
    const char32_t next = text[pos];
    if (next == '[') return SkipControlSequence(text, pos + 1);
    if (IntroducesString(next)) return SkipControlString(text, pos + 1);
    while (pos < text.size() && IsIntermediate(text[pos])) ++pos;
    // The final byte may start at 0x30 here, lower than in a control sequence, so that ESC 7 is
    // taken whole. In ESC ( B the loop above passes "(" and this step takes "B".
    if (pos < text.size() && text[pos] >= 0x30 && text[pos] <= 0x7E) ++pos;
    return pos;
}

// Where a control sequence starts at pos, the position after it; nothing otherwise.
std::optional<std::size_t> SkipSequence(std::u32string_view text, std::size_t pos) {
    // Needs pos inside the text. A returned position is always past pos, so the cleaning loop
    // moves on.
    const char32_t c = text[pos];
    if (c == kEscape) return SkipEscapeSequence(text, pos);
    if (c == kC1Csi) return SkipControlSequence(text, pos + 1);
    if (IsC1StringIntroducer(c)) return SkipControlString(text, pos + 1);
    return std::nullopt;
}

bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Unicode's format characters (they reorder, hide or join text) and what is no character.
bool IsFormatOrNoCharacter(char32_t c) {
    // The mask test catches the last two code points of every plane: 0x1FFFE & 0xFFFE is 0xFFFE,
    // and so is 0x1FFFF & 0xFFFE.
    return c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F ||
           c == 0x8E2 || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0x1D173 && c <= 0x1D17A) || c == 0xE0001 ||
           (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xD800 && c <= 0xDFFF) ||
           (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || c > 0x10FFFF;
}

bool IsDropped(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || IsFormatOrNoCharacter(c);
}

bool HoldsC1Byte(const std::string& bytes) {
    for (const char byte : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would miss the range without
        // the cast. U+00E9 is C3 A9 and passes; U+00C9 is C3 89 and is caught.
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x80 && value <= 0x9F) return true;
    }
    return false;
}

// Stand-ins of more than one letter, where one letter would misread.
constexpr std::pair<char32_t, std::string_view> kSpelledStandIns[] = {
    {U'\u00DF', "ss"},   {U'\u00C6', "AE"},  {U'\u00E6', "ae"}, {U'\u00BD', "1/2"},
    {U'\u00BC', "1/4"},  {U'\u00B1', "+-"},  {U'\u2265', ">="}, {U'\u2264', "<="},
    {U'\u00AB', "<<"},   {U'\u00BB', ">>"},  {U'\u03C0', "pi"}, {U'\u221E', "oo"},
    {U'\u221A', "sqrt"}, {U'\u20A7', "Pts"}, {U'\u00B2', "^2"}, {U'\u207F', "^n"},
    {U'\u0398', "Th"},   {U'\u03C6', "ph"},
};

// A Latin letter with marks as its ASCII letter (ż z, ł l), else "?".
char PlainLetterOf(char32_t character) {
    const std::span<const PlainLetter> letters(kPlainLetters, kPlainLetterCount);
    const auto found = std::lower_bound(
        letters.begin(), letters.end(), character,
        [](const PlainLetter& letter, char32_t wanted) { return letter.letter < wanted; });
    return found != letters.end() && found->letter == character ? found->plain : '?';
}

// A combining mark goes with its letter, whose stand-in reads without it.
std::string StandInFor(char32_t character) {
    return DrawnColumns(character) == 0 ? "" : PlainStandIn(character);
}

}  // namespace

TerminalCharset CharsetFromSetting(const char* value) {
    if (value != nullptr && strcasecmp(value, "ASCII") == 0) return TerminalCharset::kAscii;
    return TerminalCharset::kUtf8;
}

TerminalCharset CharsetForTerminal(TerminalCharset setting, bool lineReadsUtf8) {
    // Without IUTF8 the terminal's character set is unknown: any byte beyond ASCII would
    // be a guess, drawn as one cell or several, or as a control.
    if (setting == TerminalCharset::kAscii || !lineReadsUtf8) return TerminalCharset::kAscii;
    return TerminalCharset::kWholeUtf8;
}

std::string PlainStandIn(char32_t character) {
    for (const auto& [spelled, plain] : kSpelledStandIns) {
        if (spelled == character) return std::string(plain);
    }
    const std::optional<std::uint8_t> code = base::cp437::FromUnicode(character);
    const char plain = code ? base::cp437::ToAscii(*code) : PlainLetterOf(character);
    return std::string(1, plain > ' ' && plain < 0x7F ? plain : '?');
}

std::string TerminalForm(char32_t character, TerminalCharset charset) {
    if (character < 0x80) return std::string(1, static_cast<char>(character));
    if (charset == TerminalCharset::kAscii) return StandInFor(character);
    std::string bytes;
    base::utf8::Append(bytes, character);
    if (charset == TerminalCharset::kWholeUtf8) return bytes;
    return HoldsC1Byte(bytes) ? StandInFor(character) : bytes;
}

std::string TerminalBytes(std::u32string_view cleaned, TerminalCharset charset) {
    std::string bytes;
    // One character can become several bytes: U+221A is E2 88 9A, so plain kUtf8 writes "sqrt".
    // The byte count can therefore exceed the cap, which counts characters.
    for (const char32_t c : cleaned) bytes += TerminalForm(c, charset);
    return bytes;
}

CleanText CleanCharacters(std::u32string_view text, TerminalCharset charset, std::size_t cap) {
    CleanText clean;
    // Blanks wait for the next character, so none is left at the end.
    std::size_t blanksPending = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Sequences are tried before single characters. If ESC were merely dropped, the "[31m" of
        // a colour change would stay behind as text.
        if (const std::optional<std::size_t> after = SkipSequence(text, pos)) {
            pos = *after;
            continue;
        }
        const char32_t c = text[pos++];
        // Has to come before IsDropped, whose ranges include tab, CR, LF, 0x85 and others that
        // should separate words.
        if (IsBlank(c)) {
            if (!clean.text.empty()) ++blanksPending;
            continue;
        }
        if (IsDropped(c)) continue;
        // Pending blanks count towards the cap. With cap 5, "ab  cd" reaches "ab  c" (2 + 2 + 1 =
        // 5), then "d" would make 6 and sets cut. Trailing blanks or dropped characters alone
        // never set it.
        if (clean.text.size() + blanksPending + 1 > cap) {
            clean.cut = true;
            break;
        }
        clean.text.append(blanksPending, U' ');
        blanksPending = 0;
        clean.text += c;
    }
    clean.characters = clean.text.size();
    clean.bytes = TerminalBytes(clean.text, charset);
    return clean;
}

CleanText CleanMessage(std::string_view cp437, TerminalCharset charset, std::size_t cap) {
    return CleanCharacters(Cp437Characters(cp437), charset, cap);
}

std::string PrintableName(std::string_view bytes, std::size_t cap) {
    std::string name;
    for (const char byte : bytes.substr(0, cap)) {
        const bool printable = byte > ' ' && byte < 0x7F;
        name.push_back(printable ? byte : '?');
    }
    return name;
}

}  // namespace qw::netware
