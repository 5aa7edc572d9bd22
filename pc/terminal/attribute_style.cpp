/*
 * Translates PC text attribute bytes into terminal cell styles, for a colour or a monochrome
 * display.
 */
#include "pc/terminal/internal/attribute_style.hpp"

#include <array>

namespace qw::pc {

int AnsiOfPcColour(int pcColour) {
    // The PC has blue in bit 0 and red in bit 2, ANSI the other way round, so the entries are
    // swapped.
    constexpr std::array<int, 8> kAnsi = {kAnsiBlack, kAnsiBlue,    kAnsiGreen,  kAnsiCyan,
                                          kAnsiRed,   kAnsiMagenta, kAnsiYellow, kAnsiWhite};
    return kAnsi[static_cast<std::size_t>(pcColour & 7)];
}

// 0x1E is yellow on blue: with bright colours the foreground is yellow plus 8, without them plain
// yellow in bold.
CellStyle ColourStyle(std::uint8_t attribute, bool brightColours) {
    bool intense = (attribute & 0x08) != 0;
    CellStyle style;
    style.foreground = AnsiOfPcColour(attribute) + (intense && brightColours ? 8 : 0);
    style.background = AnsiOfPcColour(attribute >> 4);
    style.bold = intense && !brightColours;
    style.blink = (attribute & 0x80) != 0;
    return style;
}

CellStyle MonochromeStyle(std::uint8_t attribute) {
    int foreground = attribute & 0x07;
    int background = (attribute >> 4) & 0x07;
    CellStyle style;
    style.coloured = false;
    style.blink = (attribute & 0x80) != 0;
    // Neither this test nor the next looks at bit 3: 0x08 is hidden like 0x00, and 0x78 is
    // reversed without bold.
    if (foreground == 0 && background == 0) {
        style.hidden = true;
        return style;
    }
    if (foreground == 0 && background == 7) {
        style.reverse = true;
        return style;
    }
    style.bold = (attribute & 0x08) != 0;
    style.underline = foreground == 1;
    return style;
}

}  // namespace qw::pc
