// Adds the key sequences that the terminal's own description names to the decoder.
#pragma once

#include "platform/terminal/key_decoder.hpp"

namespace qw::pc {

// Needs the terminal description loaded (the screen opened).
void LoadTerminfoKeys(KeyDecoder& decoder);

}  // namespace qw::pc
