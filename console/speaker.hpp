// The speaker: the console beep and tunes in the music notation, played to the end.
#pragma once

#include <string>

#include "pc/machine/refusal_tune.hpp"

namespace qw {

void Beep();
void PlayTune(const std::string& notation);

// The text box sounds it for a character it does not take, the keyboard for a paste that no
// field takes.
using pc::kRefusalTune;

}  // namespace qw
