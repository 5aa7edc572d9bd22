// The list window behind VERTMENU: its geometry, drawing and the state that lives from
// opening to closing, across the calls of a polled window.
#pragma once

#include <string>
#include <vector>

#include "console/box_lines.hpp"
#include "console/colour_scheme.hpp"
#include "console/windows.hpp"

namespace qw::lists {

constexpr char kSeparatorChar = box::Single.horizontal;

// The caller's variables for one call, passed by reference.
struct MenuCall {
    std::vector<std::string>& items;
    int& current;
    std::string& key;
};

struct MenuAttributes {
    int frame = 0;
    int text = 0;
    int bar = 0;
    int scrollBar = 0;  // the frame attribute with foreground and background exchanged
    static MenuAttributes From(const ColourScheme& scheme);
};

// Screen rows (1-based) of the window, worked out once on opening.
struct MenuGeometry {
    int screenRows = 25;
    int cellHeight = 8;  // driver units per row
    int width = 0;
    int n = 0;        // the last non-empty item
    int top = 0;      // T: the top frame row
    int left = 0;     // L: the left frame column
    int first = 0;    // F: the row of the first visible item
    int bottom = 0;   // B: the row of the last visible item
    int visible = 0;  // V
    int right = 0;    // R: the right frame column, and the scroll bar
    bool scrolling = false;

    bool HasTrack() const { return scrolling && visible >= 3; }
    int ItemAt(int row, int topItems) const { return row - first + 1 + topItems; }
};

class MenuWindow {
  public:
    // Draws the window at the cursor. Returns false (nothing drawn) for a list without items.
    bool Open(MenuCall& call, int width, int& lastRow, const ColourScheme& scheme);
    void Close();
    bool IsOpen() const { return open_; }

    // Moves the bar to the current item and places the thumb and the cursor: at the bar's
    // first cell, or where FocusWithin put it while the same item stays current.
    void Highlight(const MenuCall& call);
    // The cursor on the current item's text at `offset` (0: its first character) until another
    // item becomes current; for a list that changes one cell of an item in place, such as a
    // mark, so that the next change is written without moving there and back.
    void FocusWithin(int item, int offset);
    // Brings the current item into view; reprints the item texts when the view moved, or
    // always when forced (the caller changed the texts).
    void Redraw(MenuCall& call, bool force);

    const MenuGeometry& Geometry() const { return geo_; }
    int TopItems() const { return topItems_; }
    // Sets how many items lie above the window; the next Redraw keeps it within the list.
    void ScrollTo(int topItems) { topItems_ = topItems; }
    int HighlightRow() const { return highlightRow_; }
    int ThumbRow() const { return thumbRow_; }

  private:
    void DrawFrame(MenuCall& call);
    void DrawItemRow(const MenuCall& call, int row);
    void DrawShadow();
    void PlaceThumb(int current);
    int ThumbRowFor(int current) const;

    MenuGeometry geo_;
    MenuAttributes attr_;
    CellBuffer saved_;
    bool open_ = false;
    int topItems_ = 0;  // how many items lie above the window
    int printedTop_ = 0;
    int highlightRow_ = 0;
    int thumbRow_ = 0;
    int focusItem_ = 0;  // the item FocusWithin applies to; 0: none
    int focusOffset_ = 0;
};

bool IsSeparator(const std::string& item);
std::string FitTo(const std::string& text, int length);  // cut or padded with blanks

}  // namespace qw::lists
