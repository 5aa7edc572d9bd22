/*
 * Pads from the printer's own current column, so several calls can build up one line.
 */
#include "CALC/tape.hpp"

#include "console/printer.hpp"

namespace qw {
namespace {
constexpr const char* kLineEnd = "\r\n";
}

void PrinterTape::PrintFrom(int column, const std::string& text, bool endLine) {
    std::string bytes;
    int position = PrinterColumn();
    // Without a new line here, column - position would be negative and the cast would make it
    // huge.
    if (position > column) {
        bytes += kLineEnd;
        position = 1;
    }
    bytes.append(static_cast<std::size_t>(column - position), ' ');
    bytes += text;
    if (endLine) bytes += kLineEnd;
    PrinterPrint(bytes);
}

void PrinterTape::FinishLine() {
    if (PrinterColumn() > 1) PrinterPrint(kLineEnd);
}

}  // namespace qw
