// The pop-up adding-machine calculator with its printer tape.
#pragma once

namespace qw {

void CALC(int top, int left, int foreground, int background);

}  // namespace qw
