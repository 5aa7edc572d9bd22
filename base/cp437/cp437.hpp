// Code page 437, the PC's character set, against Unicode; and what to show on a terminal that
// cannot show Unicode. Free of any terminal library, so other programs can share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qw::base::cp437 {

// The character as the PC shows it: 1-31 and 127 are their graphic forms (smileys, arrows,
// the house), 0 shows blank.
char32_t ToUnicode(std::uint8_t code);

// The code page 437 code of a character, if the code page has it. ASCII maps to itself (0
// excepted); the graphic forms of 1-31 and 127 are not mapped back, so a typed symbol never
// turns into a control key.
std::optional<std::uint8_t> FromUnicode(char32_t character);

// For a Latin letter with a mark that the code page lacks (z with a dot above, l with a
// stroke, o with a double acute), its plain letter as the C library's transliteration in the
// current locale gives it; nothing for any other character.
std::optional<std::uint8_t> PlainLetter(char32_t character);

// A plain ASCII look-alike (box lines become + - |, accented letters their base letter).
char ToAscii(std::uint8_t code);

// The letter of the VT100 alternate character set that draws the character (q for a
// horizontal line, l for the top-left corner ...), or 0 when that set has no such shape.
char LineDrawingLetter(std::uint8_t code);

// Text conversions: code page 437 bytes to UTF-8, and back (characters the code page lacks,
// and malformed UTF-8, are left out).
std::string ToUtf8(std::string_view text);
std::string FromUtf8(std::string_view utf8);

}  // namespace qw::base::cp437
