/*
 * Turns code page 437 messages and plain names into text for a terminal. CleanMessage walks the
 * bytes once: an ESC is handed to SkipEscapeSequence, which returns where to go on, and any other
 * byte becomes a blank, a character or nothing. The skipping works on bytes alone, so
 * EscapeSequenceEnd offers it to the UTF-8 cleaner as well.
 */
#include "netware/terminal_text.hpp"

#include <strings.h>

#include "netware/cp437.hpp"

namespace qw::netware {
namespace {

constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kShownAsBlank = 0xFF;

bool IsFinalByte(unsigned char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool IsIntermediateByte(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x2F;
}

// Unsigned, so that bytes from 0x80 up do not compare as negative in the range checks.
unsigned char At(std::string_view text, std::size_t pos) {
    return static_cast<unsigned char>(text[pos]);
}

// After ESC [ : parameters and intermediates up to a final byte. Any other byte ends the
// sequence and is left to the caller.
std::size_t SkipControlSequence(std::string_view text, std::size_t pos) {
    while (pos < text.size() && At(text, pos) >= 0x20 && At(text, pos) <= 0x3F) ++pos;
    // For ESC [ 31m the loop passes "31" and this takes the "m"; with a line feed in its place,
    // the line feed stays and becomes a blank.
    if (pos < text.size() && IsFinalByte(At(text, pos))) ++pos;
    return pos;
}

// After ESC ] (and the other string introducers): everything up to BEL or ESC \.
std::size_t SkipControlString(std::string_view text, std::size_t pos) {
    // A string that is never ended swallows the rest of the text; an ESC without a backslash
    // behind it is swallowed too.
    while (pos < text.size()) {
        const unsigned char byte = At(text, pos++);
        if (byte == kBell) break;
        if (byte == kEscape && pos < text.size() && text[pos] == '\\') return pos + 1;
    }
    return pos;
}

bool IntroducesString(unsigned char byte) {
    return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_';
}

// The position after the escape sequence that starts with the ESC at pos.
std::size_t SkipEscapeSequence(std::string_view text, std::size_t pos) {
    ++pos;
    if (pos >= text.size()) return pos;
    const unsigned char next = At(text, pos);
    if (next == '[') return SkipControlSequence(text, pos + 1);
    if (IntroducesString(next)) return SkipControlString(text, pos + 1);
    while (pos < text.size() && IsIntermediateByte(At(text, pos))) ++pos;
    // Ends forms such as ESC ( B or ESC 7. A byte that fits nothing, such as a second ESC, is left
    // for the caller to look at afresh.
    if (pos < text.size() && At(text, pos) >= 0x30 && At(text, pos) <= 0x7E) ++pos;
    return pos;
}

bool BecomesBlank(unsigned char byte) {
    return byte == kShownAsBlank || byte == '\t' || byte == '\r' || byte == '\n';
}

void AppendCharacter(std::string& out, char32_t character, TerminalCharset charset) {
    if (charset == TerminalCharset::kAscii && character >= 0x80) character = '?';
    AppendUtf8(out, character);
}

}  // namespace

TerminalCharset CharsetFromSetting(const char* value) {
    // A null value, as for an unset variable, gives UTF-8; case does not matter.
    if (value != nullptr && strcasecmp(value, "ASCII") == 0) return TerminalCharset::kAscii;
    return TerminalCharset::kUtf8;
}

CleanText CleanMessage(std::string_view cp437, TerminalCharset charset, std::size_t cap) {
    CleanText clean;
    std::size_t pos = 0;
    while (pos < cp437.size()) {
        const unsigned char byte = At(cp437, pos);
        if (byte == kEscape) {
            pos = SkipEscapeSequence(cp437, pos);
            continue;
        }
        ++pos;
        const char32_t character = BecomesBlank(byte) ? U' ' : Cp437ToUnicode(byte);
        if (character == 0) continue;
        // Tested only when another character is to be shown: with a cap of 3, "abc" and a trailing
        // escape sequence is not cut, "abcd" is.
        if (clean.characters == cap) {
            clean.cut = true;
            break;
        }
        AppendCharacter(clean.bytes, character, charset);
        ++clean.characters;
    }
    return clean;
}

// pos must be at an ESC: that byte is stepped over without a look.
std::size_t EscapeSequenceEnd(std::string_view text, std::size_t pos) {
    return SkipEscapeSequence(text, pos);
}

std::string PrintableName(std::string_view bytes, std::size_t cap) {
    std::string name;
    for (const char byte : bytes.substr(0, cap)) {
        // Holds whether char is signed or not: bytes from 0x80 are either negative or above 0x7E.
        const bool printable = byte > ' ' && byte < 0x7F;
        name.push_back(printable ? byte : '?');
    }
    return name;
}

}  // namespace qw::netware
