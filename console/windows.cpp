// Frames, saved rectangles, scrolling and the printing of a slice of a string array.
#include "console/windows.hpp"

#include <algorithm>
#include <array>

#include "console/box_lines.hpp"
#include "console/internal/cells.hpp"
#include "console/screen.hpp"

namespace qw {

namespace {

// horizontal, vertical, top-left, top-right, bottom-left, bottom-right
using FrameCharacters = std::array<std::uint8_t, 6>;

// The order must match FrameCharacters, since DrawBox picks the parts by index. The cast keeps
// codes above 127 from turning negative where char is signed.
FrameCharacters Bytes(const BoxLines& lines) {
    const auto byte = [](char c) { return static_cast<std::uint8_t>(c); };
    return {byte(lines.horizontal), byte(lines.vertical),   byte(lines.topLeft),
            byte(lines.topRight),   byte(lines.bottomLeft), byte(lines.bottomRight)};
}

FrameCharacters FrameFor(int style) {
    // Only the low byte of the style counts, so 257 draws like 1. A value other than 1 to 4 is
    // itself the character for all six parts: 219 makes a solid frame, 32 blanks one out.
    const auto code = static_cast<std::uint8_t>(style & 0xFF);
    switch (code) {
        case 1:
            return Bytes(box::Single);
        case 2:
            return Bytes(box::Double);
        case 3:
            return Bytes(box::DoubleAcross);
        case 4:
            return Bytes(box::DoubleDown);
        default:
            return {code, code, code, code, code, code};
    }
}

// The columns of a row from left to right that lie on the screen.
void HorizontalLine(int page, int row, int left, int right, std::uint8_t ch, int attribute) {
    for (int column = std::max(left, 1); column <= std::min(right, console::Columns()); ++column) {
        console::PutCell(page, row, column, ch, attribute);
    }
}

void VerticalLine(int page, int column, int top, int bottom, std::uint8_t ch, int attribute) {
    for (int row = std::max(top, 1); row <= std::min(bottom, console::Rows()); ++row) {
        console::PutCell(page, row, column, ch, attribute);
    }
}

// The buffer gets the visible cells row by row, without their position or size. It is emptied
// first, so a negative page or a rectangle wholly off the screen leaves it empty.
void SaveCells(int page, int top, int left, int bottom, int right, CellBuffer& buffer) {
    buffer.clear();
    const console::Rect rect = console::ClipToScreen(top, left, bottom, right);
    if (page < 0 || rect.Empty()) return;
    const pc::VideoMemory& video = pc::TheMachine().video;
    buffer.reserve(static_cast<std::size_t>(rect.Width() * rect.Height()));
    for (int row = rect.top; row <= rect.bottom; ++row) {
        int offset = video.CellOffset(page, row, rect.left);
        for (int column = rect.left; column <= rect.right; ++column, offset += 2) {
            // The character goes in the low byte and the attribute in the high one: an A in colour
            // 7 is saved as 0x0741. RestoreCells splits it the same way.
            buffer.push_back(
                static_cast<std::uint16_t>(video.Load(offset) | video.Load(offset + 1) << 8));
        }
    }
}

// Needs the rectangle the buffer was saved with: cells are dealt out in order, so a different
// width would shift them from the second row on. The clipping must also come out the same, which
// it does while the screen size is unchanged.
void RestoreCells(int page, int top, int left, int bottom, int right, const CellBuffer& buffer) {
    const console::Rect rect = console::ClipToScreen(top, left, bottom, right);
    if (page < 0 || rect.Empty()) return;
    pc::VideoMemory& video = pc::TheMachine().video;
    std::size_t next = 0;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        int offset = video.CellOffset(page, row, rect.left);
        for (int column = rect.left; column <= rect.right; ++column, offset += 2) {
            if (next >= buffer.size()) return;  // a short buffer gives back what it holds
            const std::uint16_t cell = buffer[next++];
            video.Store(offset, static_cast<std::uint8_t>(cell & 0xFF));
            video.Store(offset + 1, static_cast<std::uint8_t>(cell >> 8));
        }
    }
}

}  // namespace

void DrawBox(int top, int left, int bottom, int right, int style, int attribute, int page) {
    DetectAdapter();
    const int target = console::PageOf(page);
    if (target < 0) return;
    const FrameCharacters frame = FrameFor(style);
    HorizontalLine(target, top, left + 1, right - 1, frame[0], attribute);
    HorizontalLine(target, bottom, left + 1, right - 1, frame[0], attribute);
    VerticalLine(target, left, top + 1, bottom - 1, frame[1], attribute);
    VerticalLine(target, right, top + 1, bottom - 1, frame[1], attribute);
    // The sides stop one short of the corners, which are drawn last; the inside is left alone. In
    // a box of a single row the bottom corners land on the top ones and win.
    console::PutCell(target, top, left, frame[2], attribute);
    console::PutCell(target, top, right, frame[3], attribute);
    console::PutCell(target, bottom, left, frame[4], attribute);
    console::PutCell(target, bottom, right, frame[5], attribute);
}

void SaveRegion(int top, int left, int bottom, int right, CellBuffer& buffer) {
    DetectAdapter();
    // Hidden while the cells are read, so that the pointer's mark is not saved as part of the
    // screen.
    const console::PointerHidden hidden;
    SaveCells(console::PageOf(ActivePage), top, left, bottom, right, buffer);
}

void RestoreRegion(int top, int left, int bottom, int right, const CellBuffer& buffer) {
    DetectAdapter();
    const console::PointerHidden hidden;
    RestoreCells(console::PageOf(ActivePage), top, left, bottom, right, buffer);
}

void SaveRegionPageZero(int top, int left, int bottom, int right, CellBuffer& buffer) {
    DetectAdapter();
    SaveCells(0, top, left, bottom, right, buffer);
}

void RestoreRegionPageZero(int top, int left, int bottom, int right, const CellBuffer& buffer) {
    DetectAdapter();
    RestoreCells(0, top, left, bottom, right, buffer);
}

void ScrollRegionUp(int top, int left, int bottom, int right, int lines, int page) {
    DetectAdapter();
    const int target = console::PageOf(page);
    const console::Rect rect = console::ClipToScreen(top, left, bottom, right);
    if (target < 0 || rect.Empty() || lines <= 0) return;
    // Rows 5 to 10 scrolled by 2: rows 7 to 10 move to 5 to 8, then 9 and 10 are blanked. For six
    // lines or more n is the full height, so nothing is copied and the whole region is blanked.
    const int n = std::min(lines, rect.Height());
    pc::VideoMemory& video = pc::TheMachine().video;
    for (int row = rect.top; row <= rect.bottom - n; ++row) {
        for (int column = rect.left; column <= rect.right; ++column) {
            const int from = video.CellOffset(target, row + n, column);
            const int to = video.CellOffset(target, row, column);
            video.Store(to, video.Load(from));
            video.Store(to + 1, video.Load(from + 1));
        }
    }
    for (int row = rect.bottom - n + 1; row <= rect.bottom; ++row) {
        // Only the characters are blanked: the freed rows keep the attributes they had before the
        // scroll.
        HorizontalLine(target, row, rect.left, rect.right, ' ', KeepAttribute);
    }
}

void PrintArrayWindow(std::span<const std::string> items, int rowCount, int firstChar, int width,
                      int attribute, int page) {
    DetectAdapter();
    const int target = console::PageOf(page);
    if (target < 0 || width <= 0) return;
    width = std::min(width, pc::kPageBytes * pc::kPageCount / 2);  // more never fits in memory
    const pc::VideoMemory& video = pc::TheMachine().video;
    // The window starts at the target page's own cursor, which is read but not moved.
    const auto& cursor = video.cursor[static_cast<std::size_t>(target)];
    // Counts from 0 and is widened, so that neither the subtraction nor adding j can overflow.
    const long long first = static_cast<long long>(firstChar) - 1;
    std::string line(static_cast<std::size_t>(width), ' ');
    for (int k = 0; k < rowCount; ++k) {
        const int offset = video.CellOffset(target, cursor.row + 1 + k, cursor.column + 1);
        if (offset < 0) break;  // the rows below lie outside video memory
        const std::string* item = static_cast<std::size_t>(k) < items.size()
                                      ? &items[static_cast<std::size_t>(k)]
                                      : nullptr;
        for (int j = 0; j < width; ++j) {
            const long long index = first + j;
            // Positions before or after the text, and rows past the last item, become spaces,
            // overwriting what stood there. With ABCDE and width 4, firstChar 3 prints CDE and a
            // space, firstChar 0 a space and ABC.
            const bool inside = item && index >= 0 && index < static_cast<long long>(item->size());
            line[static_cast<std::size_t>(j)] =
                inside ? (*item)[static_cast<std::size_t>(index)] : ' ';
        }
        console::WriteRun(offset, line, attribute);
    }
}

}  // namespace qw
