/*
 * Compares a rectangle of the headless screen with one expected value and words the outcome as a
 * GoogleTest assertion result. The attribute and character checks differ only in the lambda that
 * reads a cell; the scan and the failure text are shared. Nothing is kept between calls, so a
 * check sees the screen as it stands at that moment.
 */
#include "tests/support/headless_fixture.hpp"

#include <functional>

namespace qw::test {

namespace {

// Checks one value of every cell; names up to a few cells that differ.
::testing::AssertionResult EveryCell(Cells cells, int expected, const char* what,
                                     const std::function<int(int, int)>& valueAt) {
    int differing = 0;
    std::string report;
    // Both bounds are inclusive; a rectangle whose bottom is above its top visits no cell and
    // succeeds.
    for (int row = cells.top; row <= cells.bottom; ++row) {
        for (int column = cells.left; column <= cells.right; ++column) {
            const int value = valueAt(row, column);
            if (value == expected) continue;
            // The count runs on past five, so the message gives the full total with only the first
            // five places.
            if (++differing <= 5) {
                report += " (" + std::to_string(row) + "," + std::to_string(column) +
                          ")=" + std::to_string(value);
            }
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " cells have another " << what << " than " << expected << ":" << report;
}

}  // namespace

std::string RowText(const pc::HeadlessHost& host, int row) {
    return host.Row(row);
}

::testing::AssertionResult AttributesAre(const pc::HeadlessHost& host, Cells cells, int attribute) {
    return EveryCell(cells, attribute, "attribute",
                     [&](int row, int column) { return host.Attr(row, column); });
}

::testing::AssertionResult CharactersAre(const pc::HeadlessHost& host, Cells cells, int character) {
    return EveryCell(cells, character, "character",
                     [&](int row, int column) { return host.Char(row, column); });
}

}  // namespace qw::test
