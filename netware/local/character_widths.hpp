// How many columns a terminal that reads UTF-8 draws a character in, counted so that a row
// never reaches further than counted: wide and ambiguous-width characters (and those the
// table does not know) as two, combining marks as none, everything else as one.
#pragma once

namespace qw::netware {

// For a printable character (the cleaner has dropped controls and format characters).
int DrawnColumns(char32_t character);

}  // namespace qw::netware
