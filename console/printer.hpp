// The printer on the first parallel port.
#pragma once

#include <string>

namespace qw {

// -1 when the printer accepted a blank and a backspace and reports itself ready, else 0.
int PrinterReady(int printer);
// Prints text on the first printer; a fault raises the matching run-time error.
void PrinterPrint(const std::string& text);

}  // namespace qw
