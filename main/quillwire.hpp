// The program: runs the whole dialogue on the installed machine and returns the exit status.
#pragma once

#include "main/exit_report.hpp"

namespace qw {

// report receives what the user should read after the program has left the screen.
int QuillwireMain(ExitReport& report);
int QuillwireMain();

}  // namespace qw
