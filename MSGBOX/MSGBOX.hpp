// The framed, word-wrapped message box.
#pragma once

#include <string>
#include <vector>

#include "console/colour_scheme.hpp"

namespace qw {

// A text shows the box with its top line on the cursor's row; an empty text removes it.
void MSGBOX(const std::string& text, int width, const ColourScheme& scheme);

// The lines the box shows for a text at a width.
std::vector<std::string> WrapText(const std::string& text, int width);

}  // namespace qw
