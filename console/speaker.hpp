// The speaker: the console beep and tunes in the music notation, played to the end.
#pragma once

#include <string>

namespace qw {

void Beep();
void PlayTune(const std::string& notation);

// The refusal: E then C, sixteenths, octave 3. The text box sounds it for a character it does
// not take, the keyboard for a paste that no field takes.
constexpr const char* kRefusalTune = "L16O3EC";

}  // namespace qw
