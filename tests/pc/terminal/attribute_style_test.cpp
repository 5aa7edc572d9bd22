/*
 * Turns PC text attribute bytes into terminal styles and compares the result field by field, once
 * for a colour screen and once for a monochrome one. Each table row pairs a byte with the style it
 * must give. The colour table also says whether the terminal has bright colours, since that
 * decides if intensity becomes a higher colour number or bold.
 */
#include "pc/terminal/internal/attribute_style.hpp"

#include <gtest/gtest.h>

namespace qw::pc {
namespace {

TEST(PcColours, MapToAnsiNumbers) {
    // The index is the PC colour, the value its ANSI number. The PC keeps blue in bit 0 and red in
    // bit 2, ANSI the other way round, so 1 and 4 change places, as do 3 and 6, while the other
    // four keep their numbers.
    const int expected[8] = {kAnsiBlack, kAnsiBlue,    kAnsiGreen,  kAnsiCyan,
                             kAnsiRed,   kAnsiMagenta, kAnsiYellow, kAnsiWhite};
    for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(AnsiOfPcColour(pc), expected[pc]) << "PC " << pc;
}

struct ColourCase {
    int attribute;
    // With true, intensity adds 8 to the foreground and bold stays off; with false, the foreground
    // stays among the first eight and bold is set.
    bool bright;
    int foreground;
    int background;
    bool bold;
    bool blink;
};

TEST(ColourStyle, ForegroundBackgroundIntensityAndBlink) {
    // Bits 0 to 2 are the foreground, bit 3 its intensity, bits 4 to 6 the background and bit 7
    // blinking. So 0x8C is blink, ground 0 and ink 12: red (4) with intensity, which gives
    // kAnsiRed + 8.
    const std::vector<ColourCase> cases = {
        {0x07, true, kAnsiWhite, kAnsiBlack, false, false},
        {0x1E, true, kAnsiYellow + 8, kAnsiBlue, false, false},  // yellow on blue
        {0x1E, false, kAnsiYellow, kAnsiBlue, true, false},      // eight colours: bold
        {0x4F, true, kAnsiWhite + 8, kAnsiRed, false, false},
        {0x61, true, kAnsiBlue, kAnsiYellow, false, false},  // blue on brown
        {0x30, true, kAnsiBlack, kAnsiCyan, false, false},
        {0x08, true, kAnsiBlack + 8, kAnsiBlack, false, false},  // dark grey
        {0x8C, true, kAnsiRed + 8, kAnsiBlack, false, true},     // blinking light red
        {0x84, false, kAnsiRed, kAnsiBlack, false, true},
        {0xF0, true, kAnsiBlack, kAnsiWhite, false, true},  // bit 7 blinks, no bright ground
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "attribute " << c.attribute << " bright " << c.bright);
        auto style = ColourStyle(static_cast<std::uint8_t>(c.attribute), c.bright);
        EXPECT_TRUE(style.coloured);
        EXPECT_EQ(style.foreground, c.foreground);
        EXPECT_EQ(style.background, c.background);
        EXPECT_EQ(style.bold, c.bold);
        EXPECT_EQ(style.blink, c.blink);
        // These belong to the monochrome reading: blue ink underlines there, but 0x61 must stay
        // plain blue here, and 0xF0 must not come out as reverse.
        EXPECT_FALSE(style.underline || style.reverse || style.hidden);
    }
}

struct MonoCase {
    int attribute;
    bool bold, blink, underline, reverse, hidden;
};

TEST(MonochromeStyle, NormalIntenseUnderlineReverseBlinkHidden) {
    // Bits 3 and 7 add to the base look: 0x09 is the underline of 0x01 made bold, and 0xF0 the
    // reverse of 0x70 made to blink.
    const std::vector<MonoCase> cases = {
        {0x07, false, false, false, false, false}, {0x0F, true, false, false, false, false},
        {0x01, false, false, true, false, false},  {0x09, true, false, true, false, false},
        {0x70, false, false, false, true, false},  {0xF0, false, true, false, true, false},
        {0x87, false, true, false, false, false},  {0x00, false, false, false, false, true},
        {0x1F, true, false, false, false, false},  // colours mean nothing here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "attribute " << c.attribute);
        auto style = MonochromeStyle(static_cast<std::uint8_t>(c.attribute));
        EXPECT_FALSE(style.coloured);
        EXPECT_EQ(style.bold, c.bold);
        EXPECT_EQ(style.blink, c.blink);
        EXPECT_EQ(style.underline, c.underline);
        EXPECT_EQ(style.reverse, c.reverse);
        EXPECT_EQ(style.hidden, c.hidden);
    }
}

}  // namespace
}  // namespace qw::pc
