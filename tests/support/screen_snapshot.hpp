// A patterned screen to draw over, and a cell-by-cell comparison with it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "pc/headless/headless_host.hpp"
#include "pc/machine/machine.hpp"

namespace qw::test {

struct ScreenSnapshot {
    std::array<std::uint8_t, pc::kRows * pc::kColumns> chars{};
    std::array<std::uint8_t, pc::kRows * pc::kColumns> attrs{};
};

// Fills every cell of page 0 with a character and an attribute that differ from their
// neighbours, so that a cell restored to the wrong place shows.
inline void FillScreenWithPattern(pc::Machine& machine) {
    for (int row = 1; row <= pc::kRows; ++row) {
        for (int column = 1; column <= pc::kColumns; ++column) {
            const int offset = machine.video.CellOffset(0, row, column);
            const int n = (row - 1) * pc::kColumns + (column - 1);
            machine.video.Store(offset, static_cast<std::uint8_t>('!' + n % 90));
            machine.video.Store(offset + 1, static_cast<std::uint8_t>(1 + n % 126));
        }
    }
}

inline ScreenSnapshot TakeSnapshot(const pc::HeadlessHost& host) {
    ScreenSnapshot shot;
    for (int row = 1; row <= pc::kRows; ++row) {
        for (int column = 1; column <= pc::kColumns; ++column) {
            const auto i = static_cast<std::size_t>((row - 1) * pc::kColumns + (column - 1));
            shot.chars[i] = static_cast<std::uint8_t>(host.Char(row, column));
            shot.attrs[i] = static_cast<std::uint8_t>(host.Attr(row, column));
        }
    }
    return shot;
}

// Reports each cell whose character or attribute differs, with its position.
inline void ExpectSameScreen(const ScreenSnapshot& expected, const ScreenSnapshot& actual) {
    int differences = 0;
    for (int row = 1; row <= pc::kRows; ++row) {
        for (int column = 1; column <= pc::kColumns; ++column) {
            const auto i = static_cast<std::size_t>((row - 1) * pc::kColumns + (column - 1));
            if (expected.chars[i] == actual.chars[i] && expected.attrs[i] == actual.attrs[i]) {
                continue;
            }
            if (++differences > 10) continue;  // enough to see the pattern
            ADD_FAILURE() << "cell (" << row << ", " << column << "): char " << int{actual.chars[i]}
                          << " attr " << int{actual.attrs[i]} << ", expected char "
                          << int{expected.chars[i]} << " attr " << int{expected.attrs[i]};
        }
    }
    EXPECT_EQ(differences, 0) << "cells that differ";
}

}  // namespace qw::test
