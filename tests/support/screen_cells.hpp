// Reading the terminal's screen at the program's own places: text by cells, and each cell's
// rendition apart from its character.
#pragma once

#include <string>

#include "tests/support/tmux_session.hpp"

namespace qw::test {

// Terminal colour numbers of the PC colours 0-7 (PC 1 is blue, ANSI 4).
enum Ansi { kBlack = 0, kRed = 1, kBrown = 3, kBlue = 4, kCyan = 6, kLightGrey = 7 };
constexpr int kBrightYellow = 8 + 3;
constexpr int kDefault = -1;

// What a cell looks like besides its character.
struct Rendition {
    int foreground = kDefault;
    int background = kDefault;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;

    bool operator==(const Rendition&) const = default;
};

Rendition RenditionOf(const ShownCell& cell);
std::string Describe(const Rendition& rendition);

// `count` cells from (row, column), 1-based, as UTF-8.
std::string TextAt(const ShownScreen& screen, int row, int column, int count);

// "" when every cell of the span shows `expected`; else the first that does not, and how.
std::string SpanMismatch(const ShownScreen& screen, int row, int column, int count,
                         const Rendition& expected);

std::string Dump(const ShownScreen& screen);

}  // namespace qw::test
