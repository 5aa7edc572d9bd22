// Bytes as a terminal draws them, by a terminal emulator nobody here wrote (python3-pyte).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qw::test {

struct DrawnRow {
    int width = 0;     // columns up to the last one holding a character
    std::string text;  // as shown, UTF-8, blanks at the end left out
};

// The screen's rows down to the last one written, on a terminal columns wide that reads
// UTF-8 (or, utf8 false, draws each byte as a cell of an 8-bit character set). Nothing when
// the emulator cannot be run (python3-pyte missing).
std::optional<std::vector<DrawnRow>> DrawnRows(const std::string& bytes, int columns, bool utf8);

}  // namespace qw::test
