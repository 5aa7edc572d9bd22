/*
 * Checks the bounds and layout of the two emulated memory areas, VideoMemory and BiosDataArea.
 * Addresses outside them are harmless by rule: a store is dropped and a load gives 0.
 */
#include <gtest/gtest.h>

#include <climits>

#include "pc/machine/machine.hpp"

namespace qw::pc {
namespace {

TEST(VideoMemoryTest, CellOffsetsFollowRowsColumnsAndPages) {
    VideoMemory video;
    EXPECT_EQ(video.CellOffset(0, 1, 1), 0);
    // Two rows of 160 bytes and 74 cells of 2 bytes come before it: 320 + 148 = 468.
    EXPECT_EQ(video.CellOffset(0, 3, 75), 2 * 80 * 2 + 74 * 2);
    EXPECT_EQ(video.CellOffset(2, 1, 2), 2 * kPageBytes + 2);
    video.activePage = 3;
    // Page -1 stands for the active page; -2 is refused below.
    EXPECT_EQ(video.CellOffset(-1, 1, 1), 3 * kPageBytes);
}

TEST(VideoMemoryTest, OffsetsOutsideTheMemoryAreNegative) {
    const VideoMemory video;
    struct Case {
        int page, row, column;
    };
    // Row arithmetic on the INT_MAX and INT_MIN cases would overflow an int, so they need a range
    // check first or a wider type. The last case starts on the last page but runs past the end of
    // the memory.
    for (const Case c : {Case{8, 1, 1}, Case{-2, 1, 1}, Case{0, 0, 1}, Case{0, INT_MAX, INT_MAX},
                         Case{0, INT_MIN, 1}, Case{7, 26, 81 + 2048}}) {
        EXPECT_LT(video.CellOffset(c.page, c.row, c.column), 0)
            << c.page << " " << c.row << " " << c.column;
    }
}

TEST(VideoMemoryTest, StoresOutsideTheMemoryAreDroppedAndLoadsGiveZero) {
    VideoMemory video;
    const auto before = video.bytes;
    for (int offset : {-1, INT_MIN, kPageBytes * kPageCount, INT_MAX}) {
        video.Store(offset, 0x41);
        EXPECT_EQ(video.Load(offset), 0) << offset;
    }
    EXPECT_EQ(video.bytes, before);
    EXPECT_EQ(video.CharAt(9, 1, 1), 0);
    EXPECT_EQ(video.AttrAt(0, 0, 0), 0);
}

TEST(VideoMemoryTest, CharAndAttrReadTheTwoBytesOfACell) {
    VideoMemory video;
    const int offset = video.CellOffset(1, 25, 80);
    video.Store(offset, 'Z');
    video.Store(offset + 1, 0x1E);
    EXPECT_EQ(video.CharAt(1, 25, 80), 'Z');
    EXPECT_EQ(video.AttrAt(1, 25, 80), 0x1E);
}

TEST(BiosDataAreaTest, OnlyTheAreaItselfIsReadAndWritten) {
    BiosDataArea bios;
    bios.Poke(BiosDataArea::kCrtPort, 0xB4);
    EXPECT_EQ(bios.Peek(0x463), 0xB4);
    // 0x3FF and 0x500 are the neighbours just outside the area.
    bios.Poke(0x3FF, 1);
    bios.Poke(0x500, 1);
    EXPECT_EQ(bios.Peek(0x3FF), 0);
    EXPECT_EQ(bios.Peek(0x500), 0);
}

}  // namespace
}  // namespace qw::pc
