// The line-drawing characters of code page 437 that frames are drawn with: named once, for
// the console's frames and the modules' own.
#pragma once

namespace qw {

struct BoxLines {
    char horizontal;
    char vertical;
    char topLeft;
    char topRight;
    char bottomLeft;
    char bottomRight;
};

namespace box {
inline constexpr BoxLines Single{'\xC4', '\xB3', '\xDA', '\xBF', '\xC0', '\xD9'};
inline constexpr BoxLines Double{'\xCD', '\xBA', '\xC9', '\xBB', '\xC8', '\xBC'};
// Double lines across, single ones down; and the other way round.
inline constexpr BoxLines DoubleAcross{'\xCD', '\xB3', '\xD5', '\xB8', '\xD4', '\xBE'};
inline constexpr BoxLines DoubleDown{'\xC4', '\xBA', '\xD6', '\xB7', '\xD3', '\xBD'};
inline constexpr char Shade = '\xB2';  // the dark shade, a scroll bar's track
}  // namespace box

}  // namespace qw
