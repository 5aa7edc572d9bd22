/*
 * Runs a scrolling list either to its end in one modal call or one poll per call, with mode
 * carrying the state between polled calls. The window is held per run, so successive calls work on
 * the same one.
 */
#include "lists/VERTMENU.hpp"

#include "console/keyboard_mouse.hpp"
#include "console/per_run.hpp"
#include "console/screen.hpp"
#include "lists/menu_input.hpp"

namespace qw {

namespace {

// One window at a time, kept from opening to closing across polled calls of one run.
lists::MenuWindow& TheWindow() {
    return PerRun<lists::MenuWindow>();
}

void PollOnce(lists::MenuWindow& window, lists::MenuCall& call) {
    const int currentBefore = call.current;
    const int topBefore = window.TopItems();
    // PollMouse may put a key string in call.key, so it runs before HandleKey, which then acts on
    // it in the same poll.
    call.key = InKey();
    lists::PollMouse(window, call);
    lists::HandleKey(window, call);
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
    lists::MenuWindow& window = TheWindow();
    lists::MenuCall call{items, current, key};
    if (mode == menumode::Close) {
        window.Close();
        return;
    }
    const bool modal = mode == menumode::Modal;
    // Poll or Redraw with no window open also opens one.
    const bool opens =
        modal || mode == menumode::Open || mode == menumode::Ended || !window.IsOpen();
    if (opens) {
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
        PollOnce(window, call);
        if (EndsTheMenu(key)) {
            if (modal) {
                window.Close();
            } else {
                // The window stays open, so the caller can still pass Redraw, as PICKLIST does
                // after Enter, or Close.
                mode = menumode::Ended;
            }
            ShowCursor();
            return;
        }
    } while (modal);
    // Only polled calls get here; without this, a caller passing the same variable back would open
    // or redraw again.
    mode = menumode::Poll;
}

}  // namespace qw
