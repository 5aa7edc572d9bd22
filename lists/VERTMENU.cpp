/*
 * Runs a list menu as a state machine whose state the caller carries in mode. A modal call loops
 * until Enter or Esc; the other opening, redrawing and polling calls poll once and store the next
 * state in mode. Window and pointer tracking are kept per run, so successive calls continue the
 * same menu.
 */
#include "lists/VERTMENU.hpp"

#include "console/keyboard_mouse.hpp"
#include "console/per_run.hpp"
#include "console/screen.hpp"
#include "lists/menu_input.hpp"

namespace qw {

namespace {

// One window at a time, and what its polls saw of the pointer, kept from opening to closing
// across polled calls of one run.
struct OpenMenu {
    lists::MenuWindow window;
    lists::MouseTracking mouse;
};

OpenMenu& TheMenu() {
    return PerRun<OpenMenu>();
}

void PollOnce(OpenMenu& menu, lists::MenuCall& call) {
    lists::MenuWindow& window = menu.window;
    const int currentBefore = call.current;
    const int topBefore = window.TopItems();
    call.key = InKey();
    // The mouse goes before HandleKey because it may put a key string in call.key, which is then
    // handled like a typed one.
    lists::PollMouse(window, menu.mouse, call);
    lists::HandleKey(window, call);
    // An idle poll draws nothing.
    if (!call.key.empty() || call.current != currentBefore || window.TopItems() != topBefore) {
        window.Redraw(call, false);
        window.Highlight(call);
    }
}

bool EndsTheMenu(const std::string& key) {
    return key == lists::kEnterKey || key == lists::kEscKey;
}

}  // namespace

void VERTMENU(std::vector<std::string>& items, int& current, int width, int& lastRow,
              std::string& key, int& mode, const ColourScheme& scheme) {
    OpenMenu& menu = TheMenu();
    lists::MenuWindow& window = menu.window;
    lists::MenuCall call{items, current, key};
    if (mode == menumode::Close) {
        window.Close();
        return;
    }
    const bool modal = mode == menumode::Modal;
    // Redraw and Poll also open when no window is open.
    const bool opens =
        modal || mode == menumode::Open || mode == menumode::Ended || !window.IsOpen();
    if (opens) {
        // A click or drag left from the previous menu must not act on this one.
        menu.mouse = {};
        if (!window.Open(call, width, lastRow, scheme)) {
            // Nothing to choose from: the list is left as if cancelled.
            key = lists::kEscKey;
            if (!modal) mode = menumode::Ended;
            return;
        }
    } else if (mode == menumode::Redraw) {
        window.Redraw(call, true);
        window.Highlight(call);
    }
    do {
        PollOnce(menu, call);
        if (EndsTheMenu(key)) {
            if (modal) {
                window.Close();
            } else {
                // The window stays open here, so a caller can set Redraw and carry on, as PICKLIST
                // does after a mark.
                mode = menumode::Ended;
            }
            ShowCursor();
            return;
        }
    } while (modal);
    mode = menumode::Poll;
}

void FocusInMenuItem(int item, int offset) {
    TheMenu().window.FocusWithin(item, offset);
}

}  // namespace qw
