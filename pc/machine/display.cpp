// Composing the shown frame and finding what changed since the last one sent.
#include "pc/machine/display.hpp"

#include <algorithm>
#include <cstring>

namespace qw::pc {

// Turns the active video page into a frame of cells, lays the mouse pointer over it, adds the
// cursor and finds which runs of columns differ from the last committed frame. Compose and Diff
// change no stored state; only Commit sets the frame that later calls to Diff compare with. Until
// the first Commit, and again after Invalidate, Diff reports each row as changed from end to end.
static_assert(kColumns * kRows * 2 <= kPageBytes);
static_assert(sizeof(FrameCell) == 2, "rows are compared as bytes");

namespace {

void ApplyPointer(const MouseDriver& mouse, Frame& frame) {
    if (!mouse.PointerVisible() || mouse.hostDrawsPointer || mouse.cellHeight <= 0) return;
    const int row = mouse.PointerRow();
    const int column = mouse.PointerColumn();
    // A pointer off the screen would index outside the cells.
    if (row < 1 || row > kRows || column < 1 || column > kColumns) return;
    FrameCell& cell = frame.cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
    const auto word = static_cast<std::uint16_t>(cell.ch | (cell.attr << 8));
    // The keep mask is applied first, then the flip mask, with the attribute in the high byte.
    // Masks 77FF and 7700 hex turn 0741, a grey A on black, into 7041, black on grey, and leave
    // the character alone.
    const auto shown = static_cast<std::uint16_t>((word & mouse.keepMask) ^ mouse.flipMask);
    cell.ch = static_cast<std::uint8_t>(shown & 0xFF);
    cell.attr = static_cast<std::uint8_t>(shown >> 8);
}

void ComposeCursor(const VideoMemory& video, Frame& frame) {
    const auto& cursor =
        video.cursor[static_cast<std::size_t>(std::clamp(video.activePage, 0, kPageCount - 1))];
    frame.cursorRow = cursor.row + 1;
    frame.cursorColumn = cursor.column + 1;
    const bool onScreen = frame.cursorRow >= 1 && frame.cursorRow <= kRows &&
                          frame.cursorColumn >= 1 && frame.cursorColumn <= kColumns;
    frame.cursorVisible = video.cursorVisible && onScreen;
    frame.cursorBlock = video.cursorStart == 0 && video.cursorEnd - video.cursorStart + 1 > 2;
}

}  // namespace

Frame DisplayBuffer::Compose(const Machine& machine) {
    Frame frame;
    const VideoMemory& video = machine.video;
    // For a page out of range the cells keep their defaults, blanks with attribute 7.
    if (video.activePage >= 0 && video.activePage < kPageCount) {
        // A page holds the whole 80 x 25 screen, so the page can be read without checks.
        const std::uint8_t* page =
            video.bytes.data() + static_cast<std::size_t>(video.activePage) * kPageBytes;
        for (FrameCell& cell : frame.cells) {
            cell.ch = *page++;
            cell.attr = *page++;
        }
    }
    ApplyPointer(machine.mouse, frame);
    ComposeCursor(video, frame);
    frame.monochrome = machine.adapterCode == adapter::Monochrome;
    return frame;
}

void AppendChangedRuns(std::vector<Damage>& damage, int row, const FrameCell* was,
                       const FrameCell* now) {
    // Most rows are usually unchanged, so one byte comparison spares the walk over the cells.
    if (std::memcmp(was, now, sizeof(FrameCell) * kColumns) == 0) return;
    for (int column = 0; column < kColumns;) {
        if (was[column] == now[column]) {
            ++column;
            continue;
        }
        const int first = column;
        while (column < kColumns && !(was[column] == now[column])) ++column;
        // The loop stops one past the run, which as a 1-based number is its last column: 0-based
        // cells 3 to 5 give first 4 and last 6.
        damage.push_back({row, first + 1, column});
    }
}

std::vector<Damage> DisplayBuffer::Diff(const Frame& next) const {
    std::vector<Damage> damage;
    for (int row = 1; row <= kRows; ++row) {
        if (!valid_) {
            damage.push_back({row, 1, kColumns});
            continue;
        }
        const auto begin = static_cast<std::size_t>((row - 1) * kColumns);
        AppendChangedRuns(damage, row, &last_.cells[begin], &next.cells[begin]);
    }
    return damage;
}

void DisplayBuffer::Commit(const Frame& sent) {
    last_ = sent;
    valid_ = true;
}

}  // namespace qw::pc
