// Cell-level access to video memory shared by the screen and window routines.
#include "console/internal/cells.hpp"

#include <algorithm>

#include "console/keyboard_mouse.hpp"
#include "console/per_run.hpp"
#include "console/screen.hpp"

namespace qw {

// Turns pages, rows and columns into byte offsets in video memory and stores characters and
// attributes there. A page resolved by PageOf to -1 becomes an early return or a negative offset
// further on, so a bad page draws nothing.
std::uint64_t RunSerial() {
    return pc::TheMachine().serial();
}

}  // namespace qw

namespace qw::console {

RunState& Run() {
    return PerRun<RunState>();
}

pc::Machine& DetectedMachine() {
    DetectAdapter();
    return pc::TheMachine();
}

bool IsKeep(int attribute) {
    return (attribute & 0xFF) == KeepAttribute;
}

// The -1 that asks for the active page also reports a bad one, so resolve a page once: a second
// pass would turn a refused page into the active one.
int PageOf(int page) {
    if (page == ActivePage) return pc::TheMachine().video.activePage;
    return page >= 0 && page < pc::kPageCount ? page : -1;
}

int Columns() {
    return pc::TheMachine().video.columns;
}

int Rows() {
    return pc::TheMachine().video.rows;
}

Rect ClipToScreen(int top, int left, int bottom, int right) {
    // A rectangle wholly off the screen comes back inverted: on 25 rows, 30 to 40 becomes 30 to
    // 25, which Rect::Empty reports.
    return Rect{std::max(top, 1), std::max(left, 1), std::min(bottom, Rows()),
                std::min(right, Columns())};
}

void WriteCellAt(int offset, std::uint8_t ch, int attribute) {
    if (offset < 0) return;
    pc::VideoMemory& video = pc::TheMachine().video;
    video.Store(offset, ch);
    // The attribute is the cell's second byte; a keeping attribute leaves the colour already
    // there.
    if (!IsKeep(attribute)) video.Store(offset + 1, static_cast<std::uint8_t>(attribute & 0xFF));
}

void PutCell(int page, int row, int column, std::uint8_t ch, int attribute) {
    if (page < 0 || row < 1 || row > Rows() || column < 1 || column > Columns()) return;
    WriteCellAt(pc::TheMachine().video.CellOffset(page, row, column), ch, attribute);
}

void WriteRun(int offset, const std::string& text, int attribute) {
    if (offset < 0) return;
    const int memoryEnd = pc::kPageBytes * pc::kPageCount;
    for (char c : text) {
        if (offset >= memoryEnd) break;  // the rest would fall outside video memory
        WriteCellAt(offset, static_cast<std::uint8_t>(c), attribute);
        offset += 2;
    }
}

int CursorOffset(int cursorPage, int writePage) {
    const pc::VideoMemory& video = pc::TheMachine().video;
    if (cursorPage < 0 || writePage < 0) return -1;
    // The stored cursor counts from 0, CellOffset from 1.
    const auto& cursor = video.cursor[static_cast<std::size_t>(cursorPage)];
    return video.CellOffset(writePage, cursor.row + 1, cursor.column + 1);
}

PointerHidden::PointerHidden() {
    MouseHide();
}

PointerHidden::~PointerHidden() {
    MouseShow();
}

}  // namespace qw::console
