/*
 * Turns a captured screen into text and renditions that tests can compare and print. SpanMismatch
 * reduces each cell to its Rendition and describes the first difference, while TextAt and Dump
 * give the characters.
 */
#include "tests/support/screen_cells.hpp"

#include "base/cp437/utf8.hpp"

namespace qw::test {

// The values are in the order of Rendition's fields, which must be kept in step.
Rendition RenditionOf(const ShownCell& cell) {
    return {cell.foreground, cell.background, cell.bold, cell.underline, cell.blink, cell.reverse};
}

std::string Describe(const Rendition& r) {
    std::string text = "fg " + std::to_string(r.foreground) + " bg " + std::to_string(r.background);
    if (r.bold) text += " bold";
    if (r.underline) text += " underline";
    if (r.blink) text += " blink";
    if (r.reverse) text += " reverse";
    return text;
}

// The count is in cells, so the string may be longer in bytes when characters are not ASCII.
std::string TextAt(const ShownScreen& screen, int row, int column, int count) {
    std::string text;
    for (int c = column; c < column + count; ++c) base::utf8::Append(text, screen.At(row, c).ch);
    return text;
}

// A count of zero or less checks nothing and gives "".
std::string SpanMismatch(const ShownScreen& screen, int row, int column, int count,
                         const Rendition& expected) {
    for (int c = column; c < column + count; ++c) {
        const Rendition shown = RenditionOf(screen.At(row, c));
        if (shown != expected) {
            return "(" + std::to_string(row) + ", " + std::to_string(c) + ") shows " +
                   Describe(shown) + ", not " + Describe(expected);
        }
    }
    return "";
}

// Rows count from 1, so the last one is rows.size() itself.
std::string Dump(const ShownScreen& screen) {
    std::string text;
    for (int row = 1; row <= static_cast<int>(screen.rows.size()); ++row)
        text += screen.Text(row) + "\n";
    return text;
}

}  // namespace qw::test
