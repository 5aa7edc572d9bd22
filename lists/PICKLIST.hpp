// The multi-selection pick list.
#pragma once

#include <string>
#include <vector>

#include "console/colour_scheme.hpp"

namespace qw {

// Shows items 1 up to the first empty one in a list window at the cursor; at most
// picks.size() - 1 can be marked. On return picks[1..count] hold the marked indices in
// ascending order and each marked item is its bare text.
void PICKLIST(std::vector<std::string>& items, std::vector<int>& picks, int& count,
              const ColourScheme& scheme);

}  // namespace qw
