// The tune the machine sounds for input it refuses; the text field sounds it too.
#pragma once

namespace qw::pc {

// The refusal: E then C, sixteenths, octave 3. Sounded for a character no field takes and for
// a paste that does not fit.
constexpr const char* kRefusalTune = "L16O3EC";

}  // namespace qw::pc
