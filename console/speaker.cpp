// The speaker: beeps and tunes go to the host, which plays them to the end.
#include "console/speaker.hpp"

#include "platform/machine.hpp"

namespace qw {

void Beep() {
    pc::TheMachine().host().Beep();
}

void PlayTune(const std::string& notation) {
    pc::TheMachine().host().PlayTune(notation, pc::ParseTune(notation));
}

}  // namespace qw
