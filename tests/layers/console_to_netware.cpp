// The console services know nothing of the stand-ins: they are other programs, told things
// through their command line and environment.
#include "netware/local/terminal_text.hpp"
