// Turning untrusted text into bytes that are safe to put on someone else's terminal: one
// line of printable characters, with no control character, escape sequence or invalid byte,
// and no byte that a terminal in an 8-bit character set reads as a control.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qw::netware {

enum class TerminalCharset { kUtf8, kAscii };

// The setting that names the receiving terminals' character set ("UTF-8", the default, or
// "ASCII"); their locale cannot be known from here.
inline constexpr const char* kCharsetSetting = "QUILLWIRE_TTY_CHARSET";

// The most characters of a message that are delivered: a notice, not a letter.
inline constexpr std::size_t kMessageCap = 160;

// An unknown value gives UTF-8.
TerminalCharset CharsetFromSetting(const char* value);

struct CleanText {
    std::string bytes;           // in the terminal's character set
    std::size_t characters = 0;  // characters (not bytes) in it
    bool cut = false;            // the message was longer than the cap
};

// Any text, as Unicode characters: escape sequences (ESC or C1 introduced) vanish whole,
// other control and format characters are dropped, every run of blanks (tab, CR, LF and
// the no-break and other Unicode spaces among them) becomes one blank and none is left at
// either end. A character whose encoded form would hold a byte from 0x80 to 0x9F (which an
// 8-bit terminal takes for a control) is written as its plain ASCII stand-in, or "?"; in
// ASCII so is every character outside ASCII. No setting turns this off.
CleanText CleanCharacters(std::u32string_view text, TerminalCharset charset,
                          std::size_t cap = kMessageCap);

// A code page 437 message, as the program passes it (the character 255 for a blank).
CleanText CleanMessage(std::string_view cp437, TerminalCharset charset,
                       std::size_t cap = kMessageCap);

// The bytes of one character as they go to the terminal, its stand-in where needed.
std::string TerminalForm(char32_t character, TerminalCharset charset);

// Names, terminal lines and host names for headers and reports: printable ASCII without
// blanks, anything else "?", at most cap characters.
std::string PrintableName(std::string_view bytes, std::size_t cap);

}  // namespace qw::netware
