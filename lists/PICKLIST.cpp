#include "lists/PICKLIST.hpp"

#include "console/per_run.hpp"
#include "console/screen.hpp"
#include "lists/VERTMENU.hpp"
#include "lists/pick_entries.hpp"

namespace qw {

namespace {

// The highlighted entry outlives one call: the next list of the run opens where the last one
// was left.
struct Remembered {
    int current = 0;
};

int& RememberedCurrent() {
    return PerRun<Remembered>().current;
}

bool MarksTheEntry(const std::string& key) {
    return key == "\r" || key == " ";
}

}  // namespace

void PICKLIST(std::vector<std::string>& items, std::vector<int>& picks, int& count,
              const ColourScheme& scheme) {
    const int limit = picks.empty() ? 0 : static_cast<int>(picks.size()) - 1;
    const lists::PreparedList list = lists::PrepareEntries(items, picks, limit, count);
    if (list.entries == 0) {
        count = 0;
        return;
    }
    int& current = RememberedCurrent();
    int lastRow = 0;
    std::string key;
    int mode = menumode::Open;
    for (;;) {
        VERTMENU(items, current, list.width, lastRow, key, mode, scheme);
        if (key == "\x1b") break;
        if (MarksTheEntry(key)) {
            // Only the entries prepared above carry a mark position.
            if (current >= 1 && current <= list.entries) {
                std::string& entry = items[static_cast<std::size_t>(current)];
                lists::ToggleMark(entry, count, limit);
                // In the mark's cell, as a checklist's cursor stands in its box: the next
                // mark there is the mark and one step back.
                FocusInMenuItem(current, static_cast<int>(entry.size()) - 1);
            }
            mode = menumode::Redraw;  // the texts again on the next call, in the same window
            HideCursor();
        }
    }
    mode = menumode::Close;
    VERTMENU(items, current, list.width, lastRow, key, mode, scheme);
    lists::CollectPicks(items, list.entries, picks, count);
}

}  // namespace qw
