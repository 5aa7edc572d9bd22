// The program as a child subreaper: whatever a command starts comes back to the program when
// its parent ends, in whatever session or process group it has moved to, so nothing a
// command starts can outlive the program.
#pragma once

#include <sys/types.h>

namespace qw::base {

// Once per process: the program becomes a subreaper, and at its exit every process it has
// inherited is ended.
void AdoptOrphans();

// A child the program started itself and ends and reaps itself: not an inherited one.
void OwnChild(pid_t pid);
void DisownChild(pid_t pid);  // once it is reaped

// Reaps the inherited processes that have ended, so none is left a zombie.
void ReapEndedOrphans();

// Ends every inherited process, and what they started in turn, and reaps them.
void EndOrphans();

}  // namespace qw::base
