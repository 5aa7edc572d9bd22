#include "MSGBOX/MSGBOX.hpp"

#include <algorithm>

#include "console/box_lines.hpp"
#include "console/per_run.hpp"
#include "console/screen.hpp"
#include "console/windows.hpp"

namespace qw {
namespace {

constexpr int kMaxLines = 23;
constexpr int kShadowAttr = 8;
constexpr int kShadowWidth = 2;  // columns right of the frame
constexpr const BoxLines& kFrame = box::Double;

// The one box the program can have up, and the rows saved under it.
struct ShownBox {
    bool shown = false;
    int topRow = 0;
    int lastRow = 0;
    int columns = 0;
    CellBuffer savedCells;
};

ShownBox& Box() {
    return PerRun<ShownBox>();
}

struct Screen {
    int rows = 25;
    int columns = 80;
};

Screen CurrentScreen() {
    int mode = 0, page = 0, pageBytes = 0;
    Screen screen;
    GetVideoState(mode, page, pageBytes, screen.rows, screen.columns);
    return screen;
}

void PrintAtCell(int row, int column, const std::string& text, int attribute) {
    Locate(row, column);
    PrintColoured(text, attribute);
}

std::string FrameLine(char leftEnd, char fill, char rightEnd, int width) {
    return leftEnd + std::string(static_cast<std::size_t>(width + 2), fill) + rightEnd;
}

void RemoveBox() {
    ShownBox& box = Box();
    if (!box.shown) return;
    RestoreRegion(box.topRow, 1, box.lastRow + 1, box.columns, box.savedCells);
    box.savedCells = CellBuffer{};
    box.shown = false;
}

void ShowBox(const std::string& text, int requestedWidth, const ColourScheme& scheme) {
    const Screen screen = CurrentScreen();
    const int topRow = CursorRow();
    // Frame, text and shadow must stay on the screen: the width leaves room for the frame
    // and the shadow, and lines that would not fit above the shadow row are dropped.
    const int width = std::clamp(requestedWidth, 1, std::max(1, screen.columns - 6));
    std::vector<std::string> lines = WrapText(text, width);
    const int roomForLines = std::min(kMaxLines, screen.rows - topRow - 2);
    if (roomForLines < 1) return;
    const int lineCount = std::min(static_cast<int>(lines.size()), roomForLines);
    const int bottomRow = topRow + lineCount + 1;

    ShownBox& box = Box();
    box.topRow = topRow;
    box.lastRow = bottomRow;
    box.columns = screen.columns;
    SaveRegion(topRow, 1, box.lastRow + 1, box.columns, box.savedCells);

    const int left = screen.columns / 2 - (width + 4) / 2;
    PrintAtCell(topRow, left, FrameLine(kFrame.topLeft, kFrame.horizontal, kFrame.topRight, width),
                scheme.boxAttr);
    for (int i = 1; i <= lineCount; ++i) {
        PrintAtCell(topRow + i, left, FrameLine(kFrame.vertical, ' ', kFrame.vertical, width),
                    scheme.boxAttr);
        PrintAtCell(topRow + i, left + 2, lines[static_cast<std::size_t>(i - 1)],
                    scheme.boxTextAttr);
    }
    PrintAtCell(bottomRow, left,
                FrameLine(kFrame.bottomLeft, kFrame.horizontal, kFrame.bottomRight, width),
                scheme.boxAttr);

    const int right = left + width + 3;
    ColourRegion(topRow + 1, right + 1, bottomRow, right + kShadowWidth, kShadowAttr);
    ColourRegion(bottomRow + 1, left + 2, bottomRow + 1, right + kShadowWidth, kShadowAttr);

    box.shown = true;
    Locate(bottomRow, left);
}

}  // namespace

void MSGBOX(const std::string& text, int width, const ColourScheme& scheme) {
    // A second box over the first would lose the cells saved under the first.
    RemoveBox();
    if (!text.empty()) ShowBox(text, width, scheme);
}

}  // namespace qw
