// The message argument as characters: code page 437 when Quillwire runs SEND (it says so in
// the environment), else text in the character set of the user's locale, or of the one
// the setting names, read through the C library's own conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qw::netware {

// The character set the message is read in: the setting, else the locale's (after
// setlocale(LC_CTYPE, "")).
std::string MessageCharset(const char* setting);

// UTF-8 as Unicode characters, with no conversion module to load: a malformed byte, or a
// character cut short at the end, becomes "?".
std::u32string Utf8Characters(std::string_view bytes);

// The message as Unicode characters; a byte sequence the character set does not hold
// becomes "?". Nothing when the system cannot read that character set.
std::optional<std::u32string> DecodeMessage(std::string_view bytes, const std::string& charset);

}  // namespace qw::netware
