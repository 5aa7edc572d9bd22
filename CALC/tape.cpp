#include "CALC/tape.hpp"

#include "console/printer.hpp"

namespace qw {
namespace {
constexpr const char* kLineEnd = "\r\n";
}

void PrinterTape::PrintFrom(int column, const std::string& text, bool endLine) {
    std::string bytes;
    int position = position_;
    if (position > column) {
        bytes += kLineEnd;
        position = 1;
    }
    bytes.append(static_cast<std::size_t>(column - position), ' ');
    bytes += text;
    position = column + static_cast<int>(text.size());
    if (endLine) {
        bytes += kLineEnd;
        position = 1;
    }
    PrinterPrint(bytes);
    position_ = position;
}

void PrinterTape::FinishLine() {
    if (position_ == 1) return;
    PrinterPrint(kLineEnd);
    position_ = 1;
}

}  // namespace qw
