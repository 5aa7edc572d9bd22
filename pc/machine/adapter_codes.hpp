// The display adapter codes as DetectAdapter tells them (1-11): the one list every layer
// names adapters from.
#pragma once

namespace qw::pc::adapter {

constexpr int Monochrome = 1;  // the monochrome display adapter
constexpr int Hercules = 2;
constexpr int Cga = 3;
constexpr int EgaMonochrome = 4;  // EGA in a monochrome mode
constexpr int EgaColour = 5;
constexpr int VgaMonochrome = 6;  // VGA driven in a monochrome mode
constexpr int VgaColour = 7;
constexpr int McgaMonochrome = 8;          // MCGA with an analogue monochrome display
constexpr int OtherCombination = 9;        // any other adapter with the display-combination service
constexpr int EgaColourSwitched = 10;      // EGA in a colour mode, switch bits 1 and 2 set
constexpr int VgaMonochromeInColour = 11;  // VGA, a monochrome display driven in colour

// The adapters that can show more than 25 rows (EGA and VGA).
constexpr bool IsEgaOrVga(int code) {
    return code == EgaMonochrome || code == EgaColour || code == VgaMonochrome ||
           code == VgaColour || code == EgaColourSwitched || code == VgaMonochromeInColour;
}

}  // namespace qw::pc::adapter
