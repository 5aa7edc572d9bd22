// Code page 437 characters as Unicode, for text bound for a terminal.
#pragma once

#include <string>
#include <string_view>

namespace qw::netware {

// The character a code page 437 byte from 0x20 up stands for (0x7F is the house sign,
// not DEL). The bytes below 0x20 are control characters on a command line: 0 for them.
char32_t Cp437ToUnicode(unsigned char byte);

// Code page 437 text from a command line as Unicode: the bytes below 0x20 stay controls.
std::u32string Cp437Characters(std::string_view bytes);

}  // namespace qw::netware
