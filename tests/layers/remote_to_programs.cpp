// Neither side knows the programs on top of them.
#include "netware/programs/program_info.hpp"
