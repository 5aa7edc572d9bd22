// A library's private header stays its own even to a library that links it: the remote side
// starts ssh through the child processes' public header alone.
#include "base/process/internal/limited_spawn.hpp"
