// Running a program and waiting for it: spawned directly with an argument vector (no
// shell parses anything), its output shown on the console screen or sent to a file.
#pragma once

#include <string>
#include <vector>

namespace qw {

// Runs argv[0] (searched on the PATH of the program's environment) with argv. When
// outputFd >= 0 the program's standard output goes there, else its output is shown on the
// screen at the cursor through the console's ordinary output. Returns the exit status,
// or -1 when it could not be started ("Bad command or file name" is then shown); a lack of
// system resources (descriptors, processes) raises the matching run-time error instead.
// What the screen showed of it is also appended to shown, when given (of more than 128 KiB,
// only the last 64 KiB or more).
int RunProgram(const std::vector<std::string>& argv, int outputFd = -1,
               std::string* shown = nullptr);

}  // namespace qw
