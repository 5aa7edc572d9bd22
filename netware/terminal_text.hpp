// Turning untrusted text into bytes that are safe to put on someone else's terminal: one
// line of printable characters, with no control character, escape sequence or invalid byte.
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

// A code page 437 message: the character 255 and tab, CR and LF become blanks, escape
// sequences vanish whole, other control characters are dropped, and the rest is converted
// (in ASCII, a character outside it becomes "?").
CleanText CleanMessage(std::string_view cp437, TerminalCharset charset,
                       std::size_t cap = kMessageCap);

// The position just after the escape sequence that starts with the ESC at pos.
std::size_t EscapeSequenceEnd(std::string_view text, std::size_t pos);

// Names, terminal lines and host names for headers and reports: printable ASCII without
// blanks, anything else "?", at most cap characters.
std::string PrintableName(std::string_view bytes, std::size_t cap);

}  // namespace qw::netware
