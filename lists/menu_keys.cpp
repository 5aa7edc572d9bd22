// Keyboard movement in a list window.
#include <algorithm>

#include "console/keyboard_mouse.hpp"
#include "lists/menu_input.hpp"

namespace qw::lists {

namespace {

char UpperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
char LowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool Selectable(const MenuCall& call, int item) {
    return !IsSeparator(call.items[static_cast<std::size_t>(item)]);
}

// The nearest selectable item from start on in steps of step (+1 or -1); 0 when none.
int NextSelectable(const MenuCall& call, int start, int step, int n) {
    for (int item = start; item >= 1 && item <= n; item += step) {
        if (Selectable(call, item)) return item;
    }
    return 0;
}

// Up (step -1) or Down (step +1). The view moves along with the bar when the bar sits on
// the edge it moves across; separators are stepped over, never past the ends of the list.
void Step(MenuWindow& window, MenuCall& call, int step) {
    const MenuGeometry& geo = window.Geometry();
    const int target = NextSelectable(call, call.current + step, step, geo.n);
    if (target != 0) {
        const int edgeRow = step < 0 ? geo.first : geo.bottom;
        if (window.HighlightRow() == edgeRow)
            window.ScrollTo(window.TopItems() + target - call.current);
        call.current = target;
        return;
    }
    if (geo.scrolling) return;
    const int wrapped = NextSelectable(call, step < 0 ? geo.n : 1, step, geo.n);
    if (wrapped != 0) call.current = wrapped;
}

void FirstLetterSearch(MenuWindow& window, MenuCall& call) {
    const char upper = UpperCase(call.key[0]);
    const char lower = LowerCase(upper);
    call.key = std::string(1, upper);
    const int n = window.Geometry().n;
    auto matches = [&](int item) {
        const std::string& text = call.items[static_cast<std::size_t>(item)];
        return !text.empty() && (text[0] == upper || text[0] == lower);
    };
    auto search = [&](int from) {
        for (int item = from; item <= n; ++item) {
            if (matches(item)) return item;
        }
        return 0;
    };
    int found = search(call.current == n ? 1 : call.current + 1);
    if (found == 0 && call.current > 1) found = search(1);
    if (found == 0) return;
    call.current = found;
    int top = window.TopItems();
    const int visible = window.Geometry().visible;
    if (found > top + visible) top = found - visible;  // shows on the last row
    if (found <= top) top = found - 1;                 // shows on the first row
    window.ScrollTo(top);
}

// The item now under the bar after the view has moved.
int ItemOnBarRow(MenuWindow& window) {
    return window.Geometry().ItemAt(window.HighlightRow(), window.TopItems());
}

void HandleScanKey(MenuWindow& window, MenuCall& call, int scanCode) {
    const MenuGeometry& geo = window.Geometry();
    const int top = window.TopItems();
    switch (scanCode) {
        case scan::Up:
            Step(window, call, -1);
            break;
        case scan::Down:
            Step(window, call, +1);
            break;
        case scan::PgUp:
            if (top > 0) {
                window.ScrollTo(std::max(top - geo.visible, 0));
                call.current = ItemOnBarRow(window);
            }
            break;
        case scan::PgDn:
            window.ScrollTo(top + 2 * geo.visible < geo.n ? top + geo.visible
                                                          : geo.n - geo.visible);
            call.current = ItemOnBarRow(window);
            break;
        case scan::Home:
            call.current = 1;
            window.ScrollTo(0);
            break;
        case scan::End:
            call.current = geo.n;
            window.ScrollTo(geo.n - geo.visible);
            break;
        default:
            break;
    }
}

}  // namespace

std::string ScanKey(int scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

void HandleKey(MenuWindow& window, MenuCall& call) {
    if (call.key.size() == 1) {
        const int code = static_cast<unsigned char>(call.key[0]);
        if (code >= 33 && code <= 122) FirstLetterSearch(window, call);
    } else if (call.key.size() == 2) {
        HandleScanKey(window, call, static_cast<unsigned char>(call.key[1]));
    }
}

}  // namespace qw::lists
