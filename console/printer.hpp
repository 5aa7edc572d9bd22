// The printer on the first parallel port.
#pragma once

#include <string>

namespace qw {

// -1 when the printer accepted a blank and a backspace and reports itself ready, else 0.
int PrinterReady(int printer);
// Prints text on the first printer; a fault raises the matching run-time error.
void PrinterPrint(const std::string& text);
// The print column (from 1) the printer's next character goes to, for the whole run: back
// to 1 after a carriage return, one back for a backspace, one on for any other character
// but a line feed.
int PrinterColumn();

}  // namespace qw
