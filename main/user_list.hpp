// Getting the names of the users logged in: the list command's output captured in a
// temporary file, read back and deleted.
#pragma once

#include "main/state.hpp"

namespace qw {

// Fills state.userNames and state.userCount; turns the message's blanks into 255 first.
void FetchUserList(ProgramState& state);
// Once the run is over: the list command ends what the run's commands kept open for it
// (the shared connections to another host). Nothing when no list was asked for.
void EndCommandsRun(const ProgramState& state);

}  // namespace qw
