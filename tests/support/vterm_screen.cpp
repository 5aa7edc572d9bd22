/*
 * Bytes go into a libvterm terminal, and its screen is translated into ModelCells on request. With
 * backColourErase_ set, Feed passes them straight through; otherwise it cuts them at each erase
 * sequence and wraps that erase in a switch to the default background and back. The wrapping
 * relies on each escape sequence lying whole within one Feed call, as nothing is carried over
 * between calls.
 */
#include "tests/support/vterm_screen.hpp"

#include <vterm.h>

#include <string>

namespace qw::test {

namespace {

int ColourNumber(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;  // a direct colour, which no writer here sends
}

// The SGR that sets the background back to colour (from the pen's attribute).
std::string BackgroundSgr(const VTermColor& colour) {
    if (VTERM_COLOR_IS_DEFAULT_BG(&colour) || !VTERM_COLOR_IS_INDEXED(&colour)) return "\x1b[49m";
    const int n = colour.indexed.idx;
    // The three forms cover the palette: 3 gives 43, 12 gives 104, and 200 gives 48;5;200.
    if (n < 8) return "\x1b[" + std::to_string(40 + n) + "m";
    if (n < 16) return "\x1b[" + std::to_string(100 + n - 8) + "m";
    return "\x1b[48;5;" + std::to_string(n) + "m";
}

// EL, ED and ECH: CSI, parameters, and K, J or X.
bool IsErase(std::string_view sequence) {
    // The "?" forms are the selective erases, which are left to pass through unchanged.
    if (sequence.size() < 3 || sequence[1] != '[' || sequence[2] == '?') return false;
    const char final = sequence.back();
    return final == 'K' || final == 'J' || final == 'X';
}

// The length of the CSI sequence at the start of bytes (ESC [ ... final), 0 when it is none.
std::size_t CsiLength(std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != '\x1b' || bytes[1] != '[') return 0;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return i + 1;
    }
    return 0;
}

}  // namespace

void VtermScreen::Free::operator()(VTerm* vt) const {
    vterm_free(vt);
}

VtermScreen::VtermScreen(int rows, int columns, bool backColourErase)
    : vt_(vterm_new(rows, columns)), backColourErase_(backColourErase) {
    vterm_set_utf8(vt_.get(), 1);
    VTermScreen* screen = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen, 1);
}

VtermScreen::~VtermScreen() = default;

void VtermScreen::Write(std::string_view bytes) {
    vterm_input_write(vt_.get(), bytes.data(), bytes.size());
}

void VtermScreen::EraseInDefaultBackground(std::string_view erase) {
    // The pen's background is read before it is overwritten, so that text after the erase keeps
    // its colour.
    VTermValue background{};
    vterm_state_get_penattr(vterm_obtain_state(vt_.get()), VTERM_ATTR_BACKGROUND, &background);
    Write("\x1b[49m");
    Write(erase);
    Write(BackgroundSgr(background.color));
}

void VtermScreen::Feed(std::string_view bytes) {
    if (backColourErase_) {
        Write(bytes);
        return;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t length = CsiLength(bytes.substr(i));
        if (length == 0 || !IsErase(bytes.substr(i, length))) continue;
        Write(bytes.substr(start, i - start));
        EraseInDefaultBackground(bytes.substr(i, length));
        start = i + length;
        // The loop's ++i then lands on start. In "ab", ESC [ K, "cd" the erase is found at 2 with
        // length 3, so start is 5 and i goes from 4 to 5.
        i = start - 1;
    }
    Write(bytes.substr(start));
}

int VtermScreen::CursorColumn() const {
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &cursor);
    return cursor.col + 1;
}

ModelCell VtermScreen::At(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vterm_obtain_screen(vt_.get()), VTermPos{row - 1, column - 1}, &cell);
    ModelCell shown;
    // A cell nothing was written to holds 0 and is shown as a space. Only the first code point is
    // kept, without combining marks.
    shown.ch = cell.chars[0] != 0 ? static_cast<char32_t>(cell.chars[0]) : U' ';
    shown.foreground = ColourNumber(cell.fg, true);
    shown.background = ColourNumber(cell.bg, false);
    shown.bold = cell.attrs.bold != 0;
    shown.blink = cell.attrs.blink != 0;
    shown.underline = cell.attrs.underline != 0;
    shown.reverse = cell.attrs.reverse != 0;
    return shown;
}

}  // namespace qw::test
