// The calculator's printer tape: text placed by print column, lines ended with CR LF as a
// PC printer needs them (the file and spooling printers turn them into plain line feeds).
// The print position is the printer's, so a line one calculator left open is continued
// from where it stands.
#pragma once

#include <string>

namespace qw {

class PrinterTape {
  public:
    // Prints text from print column n, first ending the line when the print position is
    // already past n, then ends the line when asked.
    void PrintFrom(int column, const std::string& text, bool endLine);
    // Ends a line that an operator left open.
    void FinishLine();
};

}  // namespace qw
