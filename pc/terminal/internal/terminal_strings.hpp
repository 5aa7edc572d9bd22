// The terminal's capability strings the screen writer needs, read once from terminfo. A plain
// value, so the writer can be tested on any description.
#pragma once

#include <string>

#include "pc/terminal/internal/padding.hpp"

namespace qw::pc {

struct TerminalStrings {
    // Cursor motion: cup, cuf, cub, cud and cuu take parameters; the rest are single steps.
    std::string cup, home, cr, cuf, cuf1, cub, cub1, cud, cud1, cuu, cuu1;
    // To a column or a row of the cursor's own row or column.
    std::string hpa, vpa;
    // Renditions and the line-drawing set.
    std::string sgr0, setaf, setab, bold, blink, smul, rev, smacs, rmacs, enacs;
    // Pairs of a VT100 line-drawing letter and what this terminal takes for it in that set.
    std::string acsc;
    // The cursor, the screen and the bell.
    std::string civis, cnorm, cvvis, shapeSet, shapeReset, clear, smcup, rmcup, bel;
    // Erasing to the end of the line and n characters from the cursor, which stays put.
    std::string el, ech;
    // Moving rows: the scroll region (csr, which may home the cursor), scrolling it up and
    // down at its edges (ind, ri, and n rows at once: indn, rin), and inserting and deleting
    // lines at the cursor (il1, dl1, and n at once: il, dl).
    std::string csr, ind, ri, indn, rin, il1, dl1, il, dl;
    // Side margins, which keep those moves to a band of columns: setting them (which may home
    // the cursor) and clearing them.
    std::string smglr, mgc;
    int colours = 0;
    int pairs = 0;
    bool autoMargin = false;       // am: writing the last column wraps
    bool backColourErase = false;  // bce: clearing fills with the current background
    PaddingRule padding;           // how the delays in the strings were made
};

// From the terminal description setupterm has loaded.
TerminalStrings LoadTerminalStrings();

// A capability with its parameters filled in, its delays made as the loaded description's.
std::string WithParameters(const std::string& capability, int first, int second = 0);

}  // namespace qw::pc
