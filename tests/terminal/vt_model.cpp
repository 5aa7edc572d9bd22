/*
 * A small terminal model: Feed splits the bytes into escape sequences, control characters and
 * UTF-8 text, and applies each to a grid of cells. Sequence moves the cursor, erases, scrolls or
 * hands renditions to Rendition, which changes the pen that Put stamps on each character.
 * Positions are 0-based inside and 1-based in the sequences. A sequence or rendition the model
 * does not know throws, so a test notices output it cannot judge. Sequences must arrive whole,
 * since Feed keeps no partial input between calls.
 */
#include "tests/terminal/vt_model.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace qw::test {

namespace {

std::vector<int> Numbers(std::string_view parameters) {
    std::vector<int> numbers;
    std::size_t at = 0;
    // The <= gives even an empty string one entry, which First relies on when it takes the front:
    // "" gives -1, and "5;;7" gives 5, -1, 7.
    while (at <= parameters.size()) {
        std::size_t end = std::min(parameters.find(';', at), parameters.size());
        int value = -1;  // an empty parameter takes the default
        if (end > at) std::from_chars(parameters.data() + at, parameters.data() + end, value);
        numbers.push_back(value);
        at = end + 1;
    }
    return numbers;
}

int First(std::string_view parameters, int fallback) {
    int value = Numbers(parameters).front();
    return value <= 0 ? fallback : value;
}

}  // namespace

void VtModel::Feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1b) {
            if (i + 1 >= bytes.size()) throw std::runtime_error("escape at the end");
            const char kind = bytes[i + 1];
            if (kind == '[') {
                std::size_t end = i + 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
                if (end >= bytes.size()) throw std::runtime_error("unfinished sequence");
                // Only what lies between the bracket and the final byte is passed on: ESC [ 2;5H
                // arrives as 'H' and "2;5".
                Sequence(bytes[end], bytes.substr(i + 2, end - i - 2));
                i = end + 1;
            } else if (kind == 'M') {
                ReverseIndex();
                i += 2;
            } else if (kind == '(' || kind == ')') {
                i += 3;  // a character set: text goes out as UTF-8 here
            } else {
                i += 2;  // keypad and the like
            }
        } else if (byte < 0x20) {
            Control(static_cast<char>(byte));
            ++i;
        } else {
            int length = byte < 0x80 ? 1 : byte < 0xe0 ? 2 : byte < 0xf0 ? 3 : 4;
            // The shift leaves the lead byte's payload bits: for C3 A9 the mask is 0x1f, giving 3,
            // and the next byte's 0x29 makes it 0xE9.
            char32_t ch = length == 1 ? byte : byte & (0x7f >> length);
            for (int k = 1; k < length; ++k)
                ch = (ch << 6) |
                     (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0x3f);
            Put(ch);
            i += static_cast<std::size_t>(length);
        }
    }
}

void VtModel::Control(char c) {
    switch (c) {
        case '\r':
            MoveTo(row_, 0);
            break;
        case '\n':
            Index();
            break;  // output is not post-processed
        case '\b':
            MoveTo(row_, column_ - 1);
            break;
        default:
            break;  // the bell, the character set shifts
    }
}

// Clamps to the screen, not to the scroll region, so the cursor can be placed outside the region.
// Any move also drops a pending wrap.
void VtModel::MoveTo(int row, int column) {
    row_ = std::clamp(row, 0, kRows - 1);
    column_ = std::clamp(column, 0, kColumns - 1);
    wrapPending_ = false;
}

// On the region's last row the text moves and the cursor stays; elsewhere the cursor goes down one
// row. The column is kept in both cases, so a new line needs '\r' as well.
void VtModel::Index() {
    if (row_ == bottom_)
        Scroll(top_, bottom_, 1);
    else
        MoveTo(row_ + 1, column_);
    wrapPending_ = false;
}

void VtModel::ReverseIndex() {
    if (row_ == top_)
        Scroll(top_, bottom_, -1);
    else
        MoveTo(row_ - 1, column_);
    wrapPending_ = false;
}

// Rows are 0-based and bottom is included. A positive n moves the text up, a negative one down; an
// n beyond the region's height just leaves it blank.
void VtModel::Scroll(int top, int bottom, int n) {
    // Lines scrolled in are blank as an erase makes them.
    ModelCell blank;
    if (bce_) blank.background = pen_.background;
    auto row = [&](int r) { return cells_.begin() + r * kColumns; };
    for (int k = 0; k < std::abs(n); ++k) {
        if (n > 0) {
            std::copy(row(top + 1), row(bottom + 1), row(top));
            std::fill(row(bottom), row(bottom + 1), blank);
        } else {
            // Source and target overlap, so the copy runs from the end here; going forwards would
            // overwrite rows not yet copied.
            std::copy_backward(row(top), row(bottom), row(bottom + 1));
            std::fill(row(top), row(top + 1), blank);
        }
    }
}

void VtModel::Sequence(char final, std::string_view parameters) {
    // Private modes (ESC [ ?25l) and sequences with a space before the final byte (ESC [ 2 q, the
    // cursor's shape) leave the cells alone and are skipped.
    if (!parameters.empty() && (parameters[0] == '?' || parameters.back() == ' ')) return;
    switch (final) {
        case 'H': {
            auto n = Numbers(parameters);
            MoveTo((n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1,
                   (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1);
            break;
        }
        case 'A':
            MoveTo(row_ - First(parameters, 1), column_);
            break;
        case 'B':
            MoveTo(row_ + First(parameters, 1), column_);
            break;
        case 'C':
            MoveTo(row_, column_ + First(parameters, 1));
            break;
        case 'D':
            MoveTo(row_, column_ - First(parameters, 1));
            break;
        case 'K':
            Erase(row_, column_, kColumns);
            break;
        case 'X':
            Erase(row_, column_, std::min(kColumns, column_ + First(parameters, 1)));
            break;
        case 'J':
            if (First(parameters, 0) == 2) {
                for (int r = 0; r < kRows; ++r) Erase(r, 0, kColumns);
            } else {
                Erase(row_, column_, kColumns);
                for (int r = row_ + 1; r < kRows; ++r) Erase(r, 0, kColumns);
            }
            break;
        case 'm':
            Rendition(parameters);
            break;
        case 'r': {
            auto n = Numbers(parameters);
            // ESC [ 5;20r sets rows 4 to 19, and a missing number takes the screen's edge. The
            // cursor then goes to the screen's corner, not the region's.
            top_ = (n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1;
            bottom_ = (n.size() > 1 && n[1] > 0 ? n[1] : kRows) - 1;
            MoveTo(0, 0);
            break;
        }
        case 'S':
        case 'T':
            Scroll(top_, bottom_, final == 'S' ? First(parameters, 1) : -First(parameters, 1));
            break;
        case 'L':
        case 'M':
            // Lines inserted or deleted at the cursor's row, within the region; the cursor
            // goes to the row's start.
            if (row_ >= top_ && row_ <= bottom_)
                Scroll(row_, bottom_, final == 'M' ? First(parameters, 1) : -First(parameters, 1));
            MoveTo(row_, 0);
            break;
        default:
            throw std::runtime_error("unmodelled sequence ending in " + std::string(1, final));
    }
}

void VtModel::Rendition(std::string_view parameters) {
    auto n = Numbers(parameters);
    for (std::size_t k = 0; k < n.size(); ++k) {
        // An empty parameter means 0 here, so a bare ESC [ m resets the pen.
        int p = n[k] < 0 ? 0 : n[k];
        if (p == 0)
            pen_ = ModelCell{};
        else if (p == 1)
            pen_.bold = true;
        else if (p == 4)
            pen_.underline = true;
        else if (p == 5)
            pen_.blink = true;
        else if (p == 7)
            pen_.reverse = true;
        else if (p == 22)
            pen_.bold = false;
        else if (p == 24)
            pen_.underline = false;
        else if (p == 25)
            pen_.blink = false;
        else if (p == 27)
            pen_.reverse = false;
        else if (p >= 30 && p <= 37)
            pen_.foreground = p - 30;
        else if (p == 39)
            pen_.foreground = -1;
        else if (p >= 40 && p <= 47)
            pen_.background = p - 40;
        else if (p == 49)
            pen_.background = -1;
        else if (p >= 90 && p <= 97)
            pen_.foreground = p - 90 + 8;
        else if (p >= 100 && p <= 107)
            pen_.background = p - 100 + 8;
        else if ((p == 38 || p == 48) && k + 2 < n.size() && n[k + 1] == 5) {
            (p == 38 ? pen_.foreground : pen_.background) = n[k + 2];
            // Steps over the 5 and the colour number, so they are not read as renditions: in
            // 38;5;12;1 the foreground becomes 12 and the next turn sees the 1 for bold.
            k += 2;
        } else
            throw std::runtime_error("unmodelled rendition " + std::to_string(p));
    }
}

void VtModel::Put(char32_t ch) {
    // A character in the last column leaves the cursor there, and the wrap happens only when
    // another one follows. A full line followed by "\r\n" therefore moves down one row, not two.
    if (wrapPending_) {
        row_ = std::min(row_ + 1, kRows - 1);
        column_ = 0;
        wrapPending_ = false;
    }
    // The pen is copied, so later renditions do not change cells already written.
    ModelCell cell = pen_;
    cell.ch = ch;
    cells_[static_cast<std::size_t>(row_ * kColumns + column_)] = cell;
    if (column_ == kColumns - 1)
        wrapPending_ = true;
    else
        ++column_;
}

void VtModel::Erase(int row, int from, int to) {
    // Erased cells are blank in the default rendition, or in the current background with bce.
    ModelCell blank;
    // Only the background is taken from the pen; bold, underline and reverse do not carry over to
    // erased cells.
    if (bce_) blank.background = pen_.background;
    for (int column = from; column < to; ++column)
        cells_[static_cast<std::size_t>(row * kColumns + column)] = blank;
    wrapPending_ = false;
}

}  // namespace qw::test
