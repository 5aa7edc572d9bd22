// The terminal's description: whether there is one, and the key sequences it names.
#pragma once

#include <string>

#include "platform/terminal/key_decoder.hpp"

namespace qw::pc {

// Looks TERM up without keeping anything; false with the reason when there is no usable
// description. (A failed start of curses would keep memory it never gives back.)
bool TerminalDescribed(std::string& error);

// Needs the terminal description loaded (the screen opened).
void LoadTerminfoKeys(KeyDecoder& decoder);

}  // namespace qw::pc
