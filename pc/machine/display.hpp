// The frame a host shows: the active page with the software mouse pointer applied, the
// cursor, and what changed since the frame last sent. Both hosts use it, so tests see
// exactly what a terminal would be sent.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/machine/machine.hpp"

namespace qw::pc {

struct FrameCell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
    friend bool operator==(const FrameCell&, const FrameCell&) = default;
};

struct Frame {
    std::array<FrameCell, kColumns * kRows> cells{};
    int cursorRow = 1;  // 1-based
    int cursorColumn = 1;
    bool cursorVisible = false;
    bool cursorBlock = false;  // block (insert) rather than underline shape
    bool monochrome = false;   // render attributes with monochrome semantics
    const FrameCell& At(int row, int column) const {
        return cells[(row - 1) * kColumns + column - 1];
    }
};

// A run of changed cells on one row, columns first..last (1-based, inclusive).
struct Damage {
    int row;
    int first;
    int last;
};

// Appends the runs where row `now` differs from row `was` (kColumns cells each), as runs of
// the 1-based `row`.
void AppendChangedRuns(std::vector<Damage>& damage, int row, const FrameCell* was,
                       const FrameCell* now);

class DisplayBuffer {
  public:
    // Builds the frame the machine shows now (pointer applied through its masks).
    static Frame Compose(const Machine& machine);
    // Compares with the frame last committed; returns the changed runs (all rows after
    // Invalidate or before the first commit).
    std::vector<Damage> Diff(const Frame& next) const;
    void Commit(const Frame& sent);
    void Invalidate() { valid_ = false; }
    const Frame& Last() const { return last_; }

  private:
    Frame last_{};
    bool valid_ = false;
};

}  // namespace qw::pc
