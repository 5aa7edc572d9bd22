// The scrolling list window with keyboard and mouse.
#pragma once

#include <string>
#include <vector>

#include "console/colour_scheme.hpp"

namespace qw {

// items and the other arrays are used from index 1 (index 0 unused). mode: 0 modal,
// 1 open and poll once, 2 redraw and poll once, 3 poll once, 4 as 1, 5 close.
void VERTMENU(std::vector<std::string>& items, int& current, int width, int& lastRow,
              std::string& key, int& mode, const ColourScheme& scheme);

}  // namespace qw
