// The speaker: beeps and tunes go through the machine to the host, which plays them to the end.
#include "console/speaker.hpp"

#include "pc/machine/machine.hpp"

namespace qw {

void Beep() {
    pc::TheMachine().Beep();
}

void PlayTune(const std::string& notation) {
    pc::TheMachine().PlayTune(notation);
}

}  // namespace qw
