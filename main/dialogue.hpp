// The server form and the message form: prompt, input box, one-key Edit question.
#pragma once

#include "main/state.hpp"

namespace qw {

// Each runs its form until the user leaves it and returns the stage that comes next.
Stage RunServerForm(ProgramState& state);
Stage RunMessageForm(ProgramState& state);

// The message field's width: 45 cells less the login name's length, never below none.
int MessageFieldLength(const std::string& userName);

}  // namespace qw
