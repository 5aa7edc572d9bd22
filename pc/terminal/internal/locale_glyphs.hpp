// Code page 437 cells in the locale's own 8-bit character set, for a terminal that is not
// UTF-8: what that set has is drawn as itself, not as a stand-in.
#pragma once

#include <optional>

namespace qw::pc {

// The one byte the locale's character set (LC_CTYPE) has for the character: a byte from
// 0xA0 up, as an 8-bit set places its letters and signs. Nothing when the set lacks it, or
// has it only as a byte from 0x80 to 0x9F, which an 8-bit terminal takes for a control, or
// only in several bytes, whose width on the screen cannot be known.
std::optional<char> LocaleByte(char32_t character);

}  // namespace qw::pc
