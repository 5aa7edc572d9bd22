/*
 * Draws a framed list at the cursor over the existing screen, keeps bar, thumb and view in step
 * with the current item, and finally puts the old screen contents back. Open fixes the geometry
 * that the drawing methods rely on. topItems_ ties items to rows: row geo_.first shows item
 * topItems_ + 1. After the current item changes, Redraw must run before Highlight, because
 * Highlight assumes that the item is already in view.
 */
#include "lists/menu_window.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "console/dos_services.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"

namespace qw::lists {

namespace {

constexpr int kShadowAttr = 8;
const std::string kUpArrow(1, static_cast<char>(24));
const std::string kDownArrow(1, static_cast<char>(25));
const std::string kTrack(1, box::Shade);
const std::string kThumb(1, static_cast<char>(8));

// Corners included, the line is width + 4 long, so its right corner lands on geo_.right: width 20
// at column 10 fills columns 10 to 33.
std::string FrameLine(char leftCorner, int width, char rightCorner) {
    return leftCorner + std::string(static_cast<std::size_t>(width + 2), box::Double.horizontal) +
           rightCorner;
}

}  // namespace

MenuAttributes MenuAttributes::From(const ColourScheme& scheme) {
    MenuAttributes attributes;
    attributes.frame = scheme.boxAttr;
    attributes.text = scheme.boxTextAttr;
    attributes.bar = scheme.barAttr;
    // 0x1F becomes 7 * 16 + 1 = 0x71; the foreground's intensity bit is dropped, so it cannot
    // reach bit 7 of the result.
    attributes.scrollBar = (scheme.boxAttr & 7) * 16 + (scheme.boxAttr & 0xFF) / 16;
    return attributes;
}

bool IsSeparator(const std::string& item) {
    return !item.empty() && item[0] == kSeparatorChar;
}

std::string FitTo(const std::string& text, int length) {
    std::string fitted = text.substr(0, static_cast<std::size_t>(std::max(length, 0)));
    fitted.resize(static_cast<std::size_t>(std::max(length, 0)), ' ');
    return fitted;
}

bool MenuWindow::Open(MenuCall& call, int width, int& lastRow, const ColourScheme& scheme) {
    int videoMode = 0, page = 0, pageBytes = 0, rows = 0, columns = 0;
    GetVideoState(videoMode, page, pageBytes, rows, columns);
    MouseWindow(1, 1, rows, 80);
    // The caller gets the adjusted value back. On 25 rows, 0 becomes 24: items may reach row 23,
    // the frame row 24 and the shadow row 25.
    if (lastRow == 0) lastRow = rows - 1;
    lastRow = MinInt(lastRow, rows - 1);

    geo_ = MenuGeometry{};
    geo_.screenRows = rows;
    geo_.cellHeight = MouseCellHeight();
    geo_.width = std::max(width, 0);
    geo_.n = LastNonEmpty(call.items, static_cast<int>(call.items.size()) - 1);
    attr_ = MenuAttributes::From(scheme);
    if (geo_.n == 0) return false;

    geo_.top = CursorRow();
    geo_.left = CursorColumn();
    geo_.first = geo_.top + 1;
    // At least one item row even when the cursor sits too low for the last row allowed.
    geo_.bottom = std::max(geo_.first, std::min(geo_.first + geo_.n - 1, lastRow - 1));
    geo_.visible = geo_.bottom - geo_.first + 1;
    geo_.scrolling = geo_.n > geo_.visible;
    geo_.right = geo_.left + geo_.width + 3;

    // Saved before anything is drawn, and two columns and one row beyond the frame, so that Close
    // removes the shadow too.
    SaveRegion(geo_.top, geo_.left, geo_.bottom + 2, geo_.right + 2, saved_);
    open_ = true;

    topItems_ = 0;
    highlightRow_ = 0;
    focusItem_ = 0;
    if (call.current <= 0 || call.current > geo_.n) call.current = 1;
    // An item past the first page opens on the bottom row: item 15 with 10 rows visible leaves 5
    // above.
    if (call.current > topItems_ + geo_.visible) topItems_ = call.current - geo_.visible;
    printedTop_ = topItems_;

    MouseHide();
    DrawFrame(call);
    DrawShadow();
    MouseShow();
    thumbRow_ = 0;
    Highlight(call);
    return true;
}

void MenuWindow::DrawFrame(MenuCall& call) {
    // Every "-" is a separator, also those below the first page.
    const std::string separator(static_cast<std::size_t>(geo_.width), kSeparatorChar);
    // This changes the caller's own list; IsSeparator later recognises these items by their first
    // character.
    for (int i = 1; i <= geo_.n; ++i) {
        if (call.items[static_cast<std::size_t>(i)] == "-") {
            call.items[static_cast<std::size_t>(i)] = separator;
        }
    }
    PrintAt(FrameLine(box::Double.topLeft, geo_.width, box::Double.topRight), geo_.top, geo_.left,
            attr_.frame);
    for (int row = geo_.first; row <= geo_.bottom; ++row) DrawItemRow(call, row);
    PrintAt(FrameLine(box::Double.bottomLeft, geo_.width, box::Double.bottomRight), geo_.bottom + 1,
            geo_.left, attr_.frame);
}

void MenuWindow::DrawItemRow(const MenuCall& call, int row) {
    const int item = geo_.ItemAt(row, topItems_);
    PrintAt(std::string{box::Double.vertical, ' '}, row, geo_.left, attr_.frame);
    PrintAt(FitTo(call.items[static_cast<std::size_t>(item)], geo_.width + 1), row, geo_.left + 2,
            attr_.text);
    if (!geo_.scrolling) {
        PrintAt(std::string(1, box::Double.vertical), row, geo_.right, attr_.frame);
    } else if (row == geo_.first) {
        PrintAt(kUpArrow, row, geo_.right, attr_.scrollBar);
    } else if (row == geo_.bottom) {
        PrintAt(kDownArrow, row, geo_.right, attr_.scrollBar);
    } else {
        PrintAt(kTrack, row, geo_.right, attr_.scrollBar);
    }
}

void MenuWindow::DrawShadow() {
    ColourRegion(geo_.first, geo_.right + 1, geo_.bottom + 1, geo_.right + 2, kShadowAttr);
    ColourRegion(geo_.bottom + 2, geo_.left + 2, geo_.bottom + 2, geo_.right + 2, kShadowAttr);
}

void MenuWindow::Close() {
    if (!open_) return;
    RestoreRegion(geo_.top, geo_.left, geo_.bottom + 2, geo_.right + 2, saved_);
    CellBuffer().swap(saved_);
    open_ = false;
}

void MenuWindow::Highlight(const MenuCall& call) {
    const int row = call.current - topItems_ - 1 + geo_.first;
    const int barLeft = geo_.left + 1;
    const int barRight = geo_.left + geo_.width + 2;
    // The old bar is wiped only when the row changes; 0 means that none has been drawn since
    // opening.
    if (highlightRow_ != 0 && highlightRow_ != row) {
        ColourRegion(highlightRow_, barLeft, highlightRow_, barRight, attr_.text);
    }
    ColourRegion(row, barLeft, row, barRight, attr_.bar);
    highlightRow_ = row;
    PlaceThumb(call.current);
    // A move's bytes end where the next move's begin: the bar's first cell.
    if (call.current != focusItem_) focusItem_ = 0;
    Locate(row, focusItem_ != 0 ? geo_.left + 2 + focusOffset_ : barLeft);
}

void MenuWindow::FocusWithin(int item, int offset) {
    focusItem_ = item;
    // The largest offset is the last cell before the right frame column. Nothing moves until the
    // next Highlight.
    focusOffset_ = std::clamp(offset, 0, geo_.width);
}

// Needs at least three visible rows and more items than rows, which PlaceThumb checks through
// HasTrack. With 21 items on rows 5 to 14, item 1 gives 7 * 0.05, floored to 0, so row 6; item 21
// gives 7 * 1.05, floored to 7, so row 13, just above the down arrow.
int MenuWindow::ThumbRowFor(int current) const {
    const double ratio = static_cast<double>(current) / (geo_.n - 1);
    const int row = geo_.first + 1 + static_cast<int>(std::floor((geo_.visible - 3) * ratio));
    return std::clamp(row, geo_.first + 1, geo_.bottom - 1);
}

void MenuWindow::PlaceThumb(int current) {
    if (!geo_.HasTrack()) return;  // fewer than three rows leave no track to put it on
    const int row = ThumbRowFor(current);
    if (row == thumbRow_) return;
    if (thumbRow_ != 0) {
        Locate(thumbRow_, geo_.right);
        PrintColoured(kTrack, attr_.scrollBar);
    }
    // Printing the thumb moves the cursor, so Highlight sets the final cursor position only after
    // this method.
    Locate(row, geo_.right);
    PrintColoured(kThumb, attr_.frame);
    thumbRow_ = row;
}

void MenuWindow::Redraw(MenuCall& call, bool force) {
    call.current = std::clamp(call.current, 1, geo_.n);
    // The view moves no further than needed: with 8 rows and 5 items above, item 3 leaves 2 above
    // and item 15 leaves 7. The clamp below also corrects whatever ScrollTo was given.
    if (call.current <= topItems_) topItems_ = call.current - 1;
    if (call.current > topItems_ + geo_.visible) topItems_ = call.current - geo_.visible;
    topItems_ = std::clamp(topItems_, 0, geo_.n - geo_.visible);
    if (!force && topItems_ == printedTop_) return;
    // The (width + 1)th column is reprinted too, so that no character of the item that
    // was there before stays behind.
    Locate(geo_.first, geo_.left + 2);
    const std::span<const std::string> shown(call.items);
    // The extra 1 skips the unused slot 0. Attributes are kept, so the bar's colour stays on its
    // row until Highlight moves it.
    PrintArrayWindow(shown.subspan(static_cast<std::size_t>(topItems_) + 1), geo_.visible, 1,
                     geo_.width + 1, KeepAttribute, ActivePage);
    printedTop_ = topItems_;
}

}  // namespace qw::lists
