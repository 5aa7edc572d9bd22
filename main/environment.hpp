// The three settings the program takes from the environment, with a note for each one
// that is missing.
#pragma once

#include "main/state.hpp"

namespace qw {

void CheckEnvironment(ProgramState& state);

}  // namespace qw
