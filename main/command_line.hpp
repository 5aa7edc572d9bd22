// The two words that make the program answer on standard output instead of starting:
// --help and --version. Every other word stays the program's own ("/B", or ignored).
#pragma once

#include <cstdio>
#include <optional>

namespace qw {

// When an argument is exactly --help or --version (the first of them counts), writes the
// help or the version to out and returns the exit status; otherwise nothing.
std::optional<int> AnswerInformationRequest(int argc, const char* const* argv, std::FILE* out);

}  // namespace qw
