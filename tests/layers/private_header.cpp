// The screen writer is the terminal host's own (and its tests').
#include "platform/terminal/screen_writer.hpp"
