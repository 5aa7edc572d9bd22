// Turning untrusted text into bytes that are safe to put on someone else's terminal: one
// line of printable characters, with no control character, escape sequence or invalid byte,
// and, unless the terminal's line says it reads UTF-8, no byte that a terminal in an 8-bit
// character set reads as a control.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qw::netware {

enum class TerminalCharset {
    kUtf8,       // UTF-8 without a byte 0x80-0x9F: safe on an 8-bit terminal too
    kAscii,      // ASCII only
    kWholeUtf8,  // every printable character as itself, for a line that reads UTF-8
};

// The most characters of a message that are delivered: a notice, not a letter.
inline constexpr std::size_t kMessageCap = 160;

// An unknown value gives UTF-8.
TerminalCharset CharsetFromSetting(const char* value);

// What one terminal gets: UTF-8 whole only where its line has IUTF8 and the setting allows
// UTF-8, else ASCII; the setting never widens it.
TerminalCharset CharsetForTerminal(TerminalCharset setting, bool lineReadsUtf8);

struct CleanText {
    std::u32string text;         // the cleaned characters, each blank a ' '
    std::string bytes;           // text in the character set it was cleaned for
    std::size_t characters = 0;  // characters (not bytes) of text
    bool cut = false;            // the message was longer than the cap
};

// Any text, as Unicode characters: escape sequences (ESC or C1 introduced) vanish whole,
// other control and format characters are dropped, each blank (tab, CR, LF and the no-break
// and other Unicode spaces among them) becomes a plain blank, and none is left at either
// end. bytes holds the text as TerminalBytes gives it for charset.
CleanText CleanCharacters(std::u32string_view text, TerminalCharset charset,
                          std::size_t cap = kMessageCap);

// Cleaned text as it goes to a terminal of that character set. In UTF-8 for an 8-bit
// terminal, a character whose encoded form would hold a byte from 0x80 to 0x9F (which such
// a terminal takes for a control) is written as its plain ASCII stand-in, or "?"; in ASCII
// so is every character outside ASCII. No setting turns this off.
std::string TerminalBytes(std::u32string_view cleaned, TerminalCharset charset);

// A code page 437 message, as the program passes it (the character 255 for a blank).
CleanText CleanMessage(std::string_view cp437, TerminalCharset charset,
                       std::size_t cap = kMessageCap);

// The bytes of one character as they go to the terminal, its stand-in where needed.
std::string TerminalForm(char32_t character, TerminalCharset charset);

// The plain ASCII that reads as the character ("ss" for the sharp s, "AE", "1/2", "+" for a
// frame's corner, the base letter of a letter with a mark), or "?".
std::string PlainStandIn(char32_t character);

// Names, terminal lines and host names for headers and reports: printable ASCII without
// blanks, anything else "?", at most cap characters.
std::string PrintableName(std::string_view bytes, std::size_t cap);

}  // namespace qw::netware
