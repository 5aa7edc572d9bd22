// The machine model sees no header above it, not even by its path from the repository root.
#include "console/screen.hpp"
