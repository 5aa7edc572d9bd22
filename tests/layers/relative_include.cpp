// A path up from the including file's folder would reach any header of the source tree past
// the include roots: refused by the scan of the sources, whatever it names.
#include "../../base/process/internal/limited_spawn.hpp"
