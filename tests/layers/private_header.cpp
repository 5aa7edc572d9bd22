// The screen writer is the terminal host's own (and its tests').
#include "pc/terminal/internal/screen_writer.hpp"
