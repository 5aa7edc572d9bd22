// The calculator's 13-column number field and its number pictures.
#pragma once

#include <string>

namespace qw {

// CalcKey codes that end an entry.
namespace calckey {
constexpr int Plus = 1, Minus = 2, Times = 3, Divide = 4, Equals = 5, F7 = 7, Enter = 13, Esc = 27;
}

// Edits the 13-column field at (row, column); column comes back as the cursor column.
void EditNumberField(int attr, int& key, std::string& text, int row, int& column);

// The value of a field: blanks skipped, digits and the first decimal point taken, a second
// decimal point ends the number, no digits gives 0.
double ReadNumeral(const std::string& text);

// A number through a picture such as "##########.##" or "###########.## *".
std::string FormatPicture(double value, const std::string& picture);

}  // namespace qw
