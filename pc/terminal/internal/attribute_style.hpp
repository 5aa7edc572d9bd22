// How a PC text attribute looks on a terminal: the ANSI colour numbers and the renditions.
// Kept apart from the terminal library so that the mapping can be tested on its own.
#pragma once

#include <cstdint>

namespace qw::pc {

// ANSI colour numbers, as terminals (and curses' COLOR_ constants) number them.
enum AnsiColour : int {
    kAnsiBlack = 0,
    kAnsiRed = 1,
    kAnsiGreen = 2,
    kAnsiYellow = 3,
    kAnsiBlue = 4,
    kAnsiMagenta = 5,
    kAnsiCyan = 6,
    kAnsiWhite = 7,
};

// The ANSI colour of PC colour 0-7 (PC 1 is blue, 4 red, 6 brown shown as yellow).
int AnsiOfPcColour(int pcColour);

struct CellStyle {
    int foreground = kAnsiWhite;  // 0-7, or 8-15 for the bright forms
    int background = kAnsiBlack;  // 0-7
    bool coloured = true;         // false: the terminal's own colours (monochrome)
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    bool hidden = false;  // shown as a blank
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// A colour adapter's attribute. With brightColours the intense foreground uses colours 8-15;
// without, it is bold. Bit 7 blinks.
CellStyle ColourStyle(std::uint8_t attribute, bool brightColours);

// A monochrome adapter's attribute: normal, intense, underline (foreground 1), reverse
// (black on grey), blink; black on black is hidden.
CellStyle MonochromeStyle(std::uint8_t attribute);

}  // namespace qw::pc
