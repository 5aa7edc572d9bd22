// The speaker: the console beep and tunes in the music notation, played to the end.
#pragma once

#include <string>

namespace qw {

void Beep();
void PlayTune(const std::string& notation);

}  // namespace qw
