// Screen output straight into video memory, and the console's own cursor and output.
#include "console/screen.hpp"

#include <algorithm>

#include "console/internal/cells.hpp"
#include "console/speaker.hpp"

namespace qw {

using console::DetectedMachine;
using console::PageOf;

// ---- functions -------------------------------------------------------------------------

int DetectAdapter() {
    // Codes run from 1 to 11, so 0 in the run's state marks one not fetched yet; later calls
    // return the stored copy.
    console::RunState& run = console::Run();
    if (run.adapterCode == 0) run.adapterCode = pc::TheMachine().adapterCode;
    return run.adapterCode;
}

// A foreground of 16 to 31 is the colour less 16, blinking: its bit 4 becomes bit 7 of the
// attribute. The background keeps three bits, so it cannot spill into the blink bit.
// MakeAttribute(30, 1) gives 14 + 16 + 128 = 158.
int MakeAttribute(int foreground, int background) {
    return (foreground & 15) + 16 * (background & 7) + ((foreground & 16) != 0 ? 128 : 0);
}

int PeekByte(int segment, int offset) {
    const pc::Machine& machine = pc::TheMachine();
    // The masks turn a negative 16-bit integer back into the address it stands for: segment -18432
    // becomes 0xB800, and with offset 0 the linear address is 0xB8000.
    const int linear = (segment & 0xFFFF) * 16 + (offset & 0xFFFF);
    // Text video memory answers at its colour and its monochrome segment alike.
    for (int videoStart : {0xB8000, 0xB0000}) {
        // Both segments lead to the same index: 0xB000:0010 is negative against the colour base
        // and gives 16 against the monochrome one.
        const int index = linear - videoStart;
        if (index >= 0 && index < pc::kPageBytes * pc::kPageCount) return machine.video.Load(index);
    }
    return machine.bios.Peek(linear);
}

// ---- the screen as the BIOS reports it ------------------------------------------------

bool MonochromeController() {
    return DetectedMachine().bios.MonochromeController();
}

void GetVideoState(int& mode, int& page, int& pageBytes, int& rowCount, int& columnCount) {
    const pc::Machine& machine = DetectedMachine();
    mode = machine.video.mode;
    page = machine.video.activePage;
    // The page size is stored low byte first, and the shift binds before the or: bytes 0x00 and
    // 0x10 give 4096.
    pageBytes = machine.bios.Peek(pc::BiosDataArea::kPageSize) |
                machine.bios.Peek(pc::BiosDataArea::kPageSize + 1) << 8;
    rowCount = machine.bios.MonochromeController()
                   ? 25
                   : machine.bios.Peek(pc::BiosDataArea::kRowsMinusOne) + 1;
    columnCount = machine.video.columns;
}

// The buffer's size on entry is the number of characters to read, so the caller sizes it first.
// Reading does not stop at the end of a row but runs on through memory.
void ReadScreenText(int row, int column, std::string& buffer) {
    const pc::VideoMemory& video = DetectedMachine().video;
    const int start = video.CellOffset(0, row, column);
    const long long memoryEnd = pc::kPageBytes * pc::kPageCount;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // The step of 2 skips the attribute bytes. The sum is widened so that a long buffer cannot
        // overflow it before the range test; whatever lies outside video memory reads as zero
        // bytes.
        const long long offset = start + 2 * static_cast<long long>(i);
        buffer[i] = static_cast<char>(
            start < 0 || offset >= memoryEnd ? 0 : video.Load(static_cast<int>(offset)));
    }
}

// ---- string output ----------------------------------------------------------------------

void PrintColoured(const std::string& text, int attribute) {
    DetectAdapter();
    const console::PointerHidden hidden;
    const int page = PageOf(ActivePage);
    console::WriteRun(console::CursorOffset(page, page), text, attribute);
}

void PrintColouredOnPage(const std::string& text, int attribute, int page) {
    DetectAdapter();
    const int target = PageOf(page);
    console::WriteRun(console::CursorOffset(target, target), text, attribute);
}

void PrintColouredPageZero(const std::string& text, int attribute) {
    DetectAdapter();
    console::WriteRun(console::CursorOffset(PageOf(ActivePage), 0), text, attribute);
}

void PrintAt(const std::string& text, int row, int column, int attribute) {
    console::WriteRun(DetectedMachine().video.CellOffset(0, row, column), text, attribute);
}

// ---- rectangles -------------------------------------------------------------------------

namespace {

// Touches only the second byte of each cell, so the characters stay. KeepAttribute has no special
// meaning here: 255 and -1 both store 0xFF. A negative page or an empty clipped rectangle changes
// nothing.
void StoreAttributes(int top, int left, int bottom, int right, int attribute, int page) {
    if (page < 0) return;
    pc::VideoMemory& video = pc::TheMachine().video;
    const console::Rect rect = console::ClipToScreen(top, left, bottom, right);
    if (rect.Empty()) return;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int column = rect.left; column <= rect.right; ++column) {
            video.Store(video.CellOffset(page, row, column) + 1,
                        static_cast<std::uint8_t>(attribute & 0xFF));
        }
    }
}

}  // namespace

void ColourRegion(int top, int left, int bottom, int right, int attribute) {
    DetectAdapter();
    const console::PointerHidden hidden;
    StoreAttributes(top, left, bottom, right, attribute, PageOf(ActivePage));
}

void ColourRegionOnPage(int top, int left, int bottom, int right, int attribute, int page) {
    DetectAdapter();
    StoreAttributes(top, left, bottom, right, attribute, PageOf(page));
}

void ClearRegion(int top, int left, int bottom, int right, int attribute, int page) {
    DetectAdapter();
    const int target = PageOf(page);
    const console::Rect rect = console::ClipToScreen(top, left, bottom, right);
    if (target < 0 || rect.Empty()) return;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int column = rect.left; column <= rect.right; ++column) {
            console::PutCell(target, row, column, ' ', attribute);
        }
    }
}

// ---- the console's cursor ---------------------------------------------------------------

namespace {

// Returns a reference, so callers move the cursor by writing through it. Its row and column count
// from 0, while the public functions count from 1. The clamp keeps the index inside the array
// whatever the active page number.
pc::VideoMemory::Cursor& ActiveCursor() {
    pc::VideoMemory& video = pc::TheMachine().video;
    return video
        .cursor[static_cast<std::size_t>(std::clamp(video.activePage, 0, pc::kPageCount - 1))];
}

}  // namespace

void Locate(int row, int column) {
    // The console keeps its cursor on the screen whatever it is asked.
    pc::VideoMemory::Cursor& cursor = ActiveCursor();
    // Clamped from 1, then stored from 0: with 25 rows and 80 columns, Locate(30, 0) stores row 24
    // and column 0.
    cursor.row = std::clamp(row, 1, console::Rows()) - 1;
    cursor.column = std::clamp(column, 1, console::Columns()) - 1;
}

int CursorRow() {
    return ActiveCursor().row + 1;
}

int CursorColumn() {
    return ActiveCursor().column + 1;
}

void ShowCursor() {
    pc::TheMachine().video.cursorVisible = true;
}

void HideCursor() {
    pc::TheMachine().video.cursorVisible = false;
}

bool CursorShown() {
    return pc::TheMachine().video.cursorVisible;
}

void SetCursorShape(int firstLine, int lastLine) {
    pc::VideoMemory& video = pc::TheMachine().video;
    video.cursorStart = firstLine & 31;
    video.cursorEnd = lastLine & 31;
}

// ---- the console's ordinary output ------------------------------------------------------

namespace {

// Copies from the top down, so each row is read before the row below is copied over it. Characters
// and attributes both move. The cursor is left to NextLine.
void ScrollScreenUp() {
    const int page = PageOf(ActivePage);
    pc::VideoMemory& video = pc::TheMachine().video;
    for (int row = 1; row < console::Rows(); ++row) {
        for (int column = 1; column <= console::Columns(); ++column) {
            const int from = video.CellOffset(page, row + 1, column);
            const int to = video.CellOffset(page, row, column);
            video.Store(to, video.Load(from));
            video.Store(to + 1, video.Load(from + 1));
        }
    }
    for (int column = 1; column <= console::Columns(); ++column) {
        console::PutCell(page, console::Rows(), column, ' ', ConsoleColour);
    }
}

void NextLine() {
    pc::VideoMemory::Cursor& cursor = ActiveCursor();
    cursor.column = 0;
    // On the last of 25 rows the cursor's row is 24: the screen scrolls and it stays at 24. A
    // cursor below the last row is brought back too.
    if (cursor.row + 1 >= console::Rows()) {
        ScrollScreenUp();
        cursor.row = console::Rows() - 1;
    } else {
        ++cursor.row;
    }
}

void ConsoleCharacter(char c) {
    pc::VideoMemory::Cursor& cursor = ActiveCursor();
    switch (c) {
        case '\n':
            NextLine();
            return;
        case '\r':
            cursor.column = 0;
            return;
        case '\a':
            Beep();
            return;
        case '\b':
            if (cursor.column > 0) --cursor.column;
            return;
        case '\t': {
            // Distance to the next tab stop: column 5 gives 3 spaces, column 8 a full 8. They are
            // written as characters, so a tab blanks the cells it crosses and can wrap or scroll.
            const int spaces = 8 - cursor.column % 8;
            for (int i = 0; i < spaces; ++i) ConsoleCharacter(' ');
            return;
        }
        default:
            break;
    }
    console::PutCell(PageOf(ActivePage), cursor.row + 1, cursor.column + 1,
                     static_cast<std::uint8_t>(c), ConsoleColour);
    // Wraps as soon as the last column is filled, not at the next character: filling the bottom
    // right cell scrolls at once, and a line feed right after a full row leaves an empty row.
    if (++cursor.column >= console::Columns()) NextLine();
}

}  // namespace

void ClearConsole() {
    DetectAdapter();
    const int page = PageOf(ActivePage);
    for (int row = 1; row <= console::Rows(); ++row) {
        for (int column = 1; column <= console::Columns(); ++column) {
            console::PutCell(page, row, column, ' ', ConsoleColour);
        }
    }
    Locate(1, 1);
}

void ConsolePrint(const std::string& text) {
    DetectAdapter();
    for (char c : text) ConsoleCharacter(c);
}

void ConsoleNewLine() {
    DetectAdapter();
    NextLine();
}

}  // namespace qw
