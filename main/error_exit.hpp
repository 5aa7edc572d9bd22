// The one error handler of the run, and the way out of the program.
#pragma once

#include <optional>
#include <string_view>

#include "main/state.hpp"

namespace qw {

// What the handler shows for an error number it knows.
struct ErrorReport {
    int beeps;
    std::string_view message;
};
// nullopt for a number the handler does not know (the general report).
std::optional<ErrorReport> KnownError(int number);

// Reports the failure and leaves through ReturnToSystem.
[[noreturn]] void HandleError(ProgramState& state, int number);
// Ends the program: an error message waits for a key, an ordinary exit for 2 seconds.
// Throws ProgramExit.
[[noreturn]] void ReturnToSystem(ProgramState& state);

}  // namespace qw
