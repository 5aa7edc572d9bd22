// A module reaches the machine through the console services alone, never by its header.
#include "pc/machine/machine.hpp"

int ProbeAdapter() {
    return qw::pc::TheMachine().adapterCode;
}
