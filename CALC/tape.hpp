// The calculator's printer tape: text placed by print column, lines ended with CR LF as a
// PC printer needs them (the file and spooling printers turn them into plain line feeds).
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

  private:
    int position_ = 1;  // the print column the next character goes to
};

}  // namespace qw
