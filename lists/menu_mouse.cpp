// The mouse in a list window: clicks, double clicks, drags, the scroll bar and its arrows.
#include <algorithm>
#include <string>

#include "console/dos_services.hpp"
#include "console/keyboard_mouse.hpp"
#include "lists/menu_input.hpp"

namespace qw::lists {

namespace {

constexpr double kDoubleClickSeconds = 0.5;
constexpr double kRepeatSeconds = 0.05;
// The clock counts in hundredths, so one tick (0.055 s) can read as 0.05: half a
// hundredth of slack keeps the repeat at once per tick.
constexpr double kClockSlack = 0.005;
constexpr double kFirstRepeatExtra = 0.2;  // a fresh press waits 0.25 s before repeating
constexpr double kSecondsPerDay = 24 * 3600;

// Seconds from then to now on a clock that starts again at midnight.
double SecondsSince(double now, double then) {
    double elapsed = now - then;
    if (elapsed < -kSecondsPerDay / 2) elapsed += kSecondsPerDay;
    return elapsed;
}

struct Pointer {
    int status = 0;        // button bits
    int count = 0;         // left presses since the last poll
    int rightPresses = 0;  // a right click may be pressed and released before the poll
    int row = 0;
    int column = 0;
    bool ButtonDown() const { return status != 0; }
};

Pointer ReadPointer(int cellHeight) {
    Pointer pointer;
    int x = 0, y = 0;
    int rightStatus = 0, rightX = 0, rightY = 0;
    MousePresses(2, rightStatus, pointer.rightPresses, rightX, rightY);
    MousePresses(1, pointer.status, pointer.count, x, y);
    if (pointer.count == 0) {
        int buttons = 0;
        MouseState(x, y, buttons);
    }
    pointer.row = y / cellHeight + 1;
    pointer.column = x / 8 + 1;
    return pointer;
}

void ReleaseConfinement(const MenuGeometry& geo) {
    MouseWindow(1, 1, geo.screenRows, 80);
}

bool PressInside(const MenuGeometry& geo, const Pointer& pointer) {
    const int rightLimit = geo.scrolling ? geo.right + 1 : geo.right;
    return pointer.row >= geo.first - 1 && pointer.row <= geo.bottom + 1 &&
           pointer.column > geo.left && pointer.column < rightLimit;
}

// The item under the pointer becomes current, unless it is a separator.
void SelectUnderPointer(MenuWindow& window, MenuCall& call, const Pointer& pointer) {
    const MenuGeometry& geo = window.Geometry();
    if (pointer.row < geo.first || pointer.row > geo.bottom) return;
    const int item = geo.ItemAt(pointer.row, window.TopItems());
    if (!IsSeparator(call.items[static_cast<std::size_t>(item)])) call.current = item;
}

void DragThumb(MenuWindow& window, MenuCall& call, int row) {
    const MenuGeometry& geo = window.Geometry();
    if (geo.visible <= 3) return;  // a track of one row has nowhere to drag to
    int p = row;
    if (p >= geo.bottom) p = geo.bottom - 1;
    if (p <= geo.first) p = geo.first + 1;
    const double fraction = static_cast<double>(p - geo.first - 1) / (geo.visible - 3);
    // Never negative, so truncation is the floor (and the program needs no maths library).
    call.current = static_cast<int>((geo.n - 1) * fraction) + 1;
    window.ScrollTo(std::min(call.current - 1, geo.n - geo.visible));
}

void OnTrack(MenuWindow& window, MouseTracking& mouse, MenuCall& call, const Pointer& pointer) {
    if (pointer.ButtonDown()) {
        if (mouse.draggingThumb && pointer.row != mouse.previousRow) {
            DragThumb(window, call, pointer.row);
        }
        return;
    }
    if (mouse.draggingThumb) {
        // The end of a drag, not a click on the track: no page moves.
        if (pointer.row != mouse.previousRow) DragThumb(window, call, pointer.row);
    } else if (window.ThumbRow() < pointer.row) {
        call.key = ScanKey(scan::PgDn);
    } else if (window.ThumbRow() > pointer.row) {
        call.key = ScanKey(scan::PgUp);
    }
    mouse.onTrack = mouse.draggingThumb = mouse.clickPending = false;
    ReleaseConfinement(window.Geometry());
}

// Held on an arrow or on the frame row past the items: one step at once, then repeats.
bool RepeatDue(MouseTracking& mouse, const Pointer& pointer) {
    const double now = Timer();
    if (pointer.count == 0 &&
        SecondsSince(now, mouse.autoRepeatTime) < kRepeatSeconds - kClockSlack) {
        return false;
    }
    mouse.autoRepeatTime = pointer.count > 0 ? now + kFirstRepeatExtra : now;
    return true;
}

void OnArrow(MenuWindow& window, MouseTracking& mouse, MenuCall& call, const Pointer& pointer) {
    const MenuGeometry& geo = window.Geometry();
    const int top = window.TopItems();
    const bool upArrow = pointer.row == geo.first;
    if (!upArrow && pointer.row != geo.bottom) return;
    if (!RepeatDue(mouse, pointer)) return;
    // The bar first goes to the edge row, then the view scrolls.
    if (upArrow) {
        if (call.current > top + 1) call.current = top + 2;
        call.key = ScanKey(scan::Up);
    } else {
        if (call.current < top + geo.visible - 1) call.current = top + geo.visible - 1;
        call.key = ScanKey(scan::Down);
    }
}

void OnEdge(MenuWindow& window, MouseTracking& mouse, MenuCall& call, const Pointer& pointer) {
    if (RepeatDue(mouse, pointer)) {
        call.key = ScanKey(pointer.row < window.Geometry().first ? scan::Up : scan::Down);
    }
}

bool OnItem(const MenuGeometry& geo, const Pointer& pointer) {
    return pointer.row >= geo.first && pointer.row <= geo.bottom && pointer.column > geo.left &&
           pointer.column < geo.right;
}

// A click released on an item: the second on the same item within half a second is a
// double click, which stands for Enter.
void ClickReleased(MenuWindow& window, MouseTracking& mouse, MenuCall& call,
                   const Pointer& pointer) {
    const MenuGeometry& geo = window.Geometry();
    if (!OnItem(geo, pointer)) return;
    // Press and release may arrive together: the press selects first.
    if (pointer.count > 0) SelectUnderPointer(window, call, pointer);
    const int item = geo.ItemAt(pointer.row, window.TopItems());
    const double now = Timer();
    const double since = SecondsSince(now, mouse.clickTime);
    if (mouse.haveClick && item == mouse.clickItem && since >= 0 && since < kDoubleClickSeconds) {
        if (!IsSeparator(call.items[static_cast<std::size_t>(item)])) {
            call.key = kEnterKey;
            call.current = item;
        }
        mouse.haveClick = false;  // a third click starts afresh
    } else {
        mouse.haveClick = true;
        mouse.clickTime = now;
        mouse.clickItem = item;
    }
}

void OnRelease(MenuWindow& window, MouseTracking& mouse, MenuCall& call, const Pointer& pointer) {
    ClickReleased(window, mouse, call, pointer);
    mouse.clickPending = false;
    ReleaseConfinement(window.Geometry());
}

// Input that arrives in one burst shows only the last state: every press but the last,
// and a press still pending from an earlier poll, was released in between.
void ReleasesMissed(MenuWindow& window, MouseTracking& mouse, MenuCall& call,
                    const Pointer& pointer) {
    int missed = pointer.count - 1 + (mouse.clickPending && !mouse.onTrack ? 1 : 0);
    for (; missed > 0 && call.key != kEnterKey; --missed)
        ClickReleased(window, mouse, call, pointer);
}

void NotePress(MenuWindow& window, MouseTracking& mouse, const Pointer& pointer) {
    const MenuGeometry& geo = window.Geometry();
    mouse.clickPending = true;
    const bool onTrackRow = pointer.row > geo.first && pointer.row < geo.bottom;
    if (geo.scrolling && pointer.column == geo.right && onTrackRow) {
        mouse.onTrack = true;
        if (pointer.row == window.ThumbRow()) {
            mouse.draggingThumb = true;
            MouseWindow(geo.first + 1, geo.right, geo.bottom - 1, geo.right);
        }
    }
}

void InsideWindow(MenuWindow& window, MouseTracking& mouse, MenuCall& call,
                  const Pointer& pointer) {
    const MenuGeometry& geo = window.Geometry();
    if (pointer.count > 0) {
        ReleasesMissed(window, mouse, call, pointer);
        NotePress(window, mouse, pointer);
    }
    const bool pressedNow = pointer.ButtonDown() || pointer.count > 0;
    if (mouse.onTrack) {
        OnTrack(window, mouse, call, pointer);
    } else if (pointer.column == geo.right && geo.scrolling && pressedNow) {
        OnArrow(window, mouse, call, pointer);
    } else if (pointer.status == 1 && geo.scrolling &&
               (pointer.row < geo.first || pointer.row > geo.bottom)) {
        OnEdge(window, mouse, call, pointer);
    } else if (pointer.ButtonDown()) {
        const bool moved =
            pointer.row != mouse.previousRow || pointer.column != mouse.previousColumn;
        if (moved || pointer.count > 0) SelectUnderPointer(window, call, pointer);
    } else if (mouse.clickPending) {
        OnRelease(window, mouse, call, pointer);
    }
    mouse.previousRow = pointer.row;
    mouse.previousColumn = pointer.column;
}

// The wheel moves the bar as the arrow keys do, a row a notch; a key typed in the same poll
// goes first, the wheel's turns wait for the next.
bool TurnWheel(MenuWindow& window, MenuCall& call) {
    if (!call.key.empty()) return false;
    const int notches = MouseWheel();
    if (notches == 0) return false;
    const std::string arrow = ScanKey(notches < 0 ? scan::Up : scan::Down);
    for (int step = notches < 0 ? -notches : notches; step > 1; --step) {
        call.key = arrow;
        HandleKey(window, call);
        window.Redraw(call, false);
        window.Highlight(call);
    }
    call.key = arrow;  // the last one as the key of this poll
    return true;
}

}  // namespace

void PollMouse(MenuWindow& window, MouseTracking& mouse, MenuCall& call) {
    if (TurnWheel(window, call)) return;
    const MenuGeometry& geo = window.Geometry();
    std::string driverState(static_cast<std::size_t>(MouseStateSize()), ' ');
    MouseSaveState(driverState);
    const Pointer pointer = ReadPointer(geo.cellHeight);
    if (pointer.count > 0) {
        mouse.inside = PressInside(geo, pointer);
        if (mouse.inside) {
            MouseWindow(geo.first - 1, geo.left + 1, geo.bottom + 1,
                        geo.scrolling ? geo.right : geo.right - 1);
        }
    }
    if ((pointer.status & 2) != 0 || pointer.rightPresses > 0) {
        call.key = kEscKey;
        return;
    }
    if (pointer.count > 0 && !mouse.inside) {
        // Not ours: put it back once for whoever reads the mouse next.
        if (mouse.putBack) {
            mouse.putBack = false;
        } else {
            MouseRestoreState(driverState);
            mouse.putBack = true;
        }
        return;
    }
    if (mouse.inside) InsideWindow(window, mouse, call, pointer);
}

}  // namespace qw::lists
