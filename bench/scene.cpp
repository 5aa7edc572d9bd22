/*
 * Draws an open pick list over a coloured screen through the console calls, on a freshly installed
 * headless host. The host must go in first, since all the drawing lands on it; the highlight on
 * the first item comes last, over the item colour.
 */
#include "bench/scene.hpp"

#include <cstdio>

#include "console/screen.hpp"
#include "console/windows.hpp"
#include "pc/headless/headless_host.hpp"

namespace qw::bench {

std::vector<std::string> UserItems(int count) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        // A 15-character login field, its last two cells the divider and the mark.
        char name[32];
        std::snprintf(name, sizeof name, "USER%03d      \xB3 ", i);
        items.emplace_back(name);
    }
    return items;
}

void InstallScene() {
    qw::pc::InstallHeadless();
    ColourRegion(1, 1, 25, 80, kScreenAttr);
    PrintAt(" Select users who will receive message with ", 6, 30, 3);
    PrintAt(" ENTER or SPACEBAR keys, and/or mouse. ", 7, 30, 3);
    PrintAt("Press [ESC] when done.", 9, 30, 3);
    // The frame leaves 19 rows (5 to 23) and 17 columns (2 to 18) inside: 15 for text, one spare
    // on each side.
    const int bottom = kListTop + kListRows + 1;
    const int right = kListLeft + kListTextWidth + 3;
    DrawBox(kListTop, kListLeft, bottom, right, 2, kBoxAttr, ActivePage);
    ColourRegion(kListTop + 1, kListLeft + 1, bottom - 1, right - 1, kItemAttr);
    auto items = UserItems(kListRows);
    Locate(kListTop + 1, kListLeft + 2);
    PrintArrayWindow(items, kListRows, 1, kListTextWidth, KeepAttribute, ActivePage);
    ColourRegion(kListTop + 1, kListLeft + 1, kListTop + 1, right - 1, kBarAttr);
}

}  // namespace qw::bench
