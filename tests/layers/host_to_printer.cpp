// A host is screen, input, time and sound: the printer is set up where the machine is built.
#include "pc/printer/printer.hpp"
