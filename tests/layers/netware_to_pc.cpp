// The stand-ins use the POSIX services and character sets, never the virtual PC.
#include "pc/machine/machine.hpp"
