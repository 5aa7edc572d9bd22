// The stand-ins use the POSIX services and character sets, never the virtual PC.
#include "platform/machine/machine.hpp"
