// Getting the names of the users logged in: the list command's output captured in a
// temporary file, read back and deleted.
#pragma once

#include "main/state.hpp"

namespace qw {

// Fills state.userNames and state.userCount; turns the message's blanks into 255 first.
void FetchUserList(ProgramState& state);

}  // namespace qw
