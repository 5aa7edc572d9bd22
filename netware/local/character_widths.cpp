/*
 * Finds a character's column count by binary search in a table of ranges, with one column when no
 * range holds it.
 */
#include "netware/local/character_widths.hpp"

#include <algorithm>
#include <span>

#include "netware/local/character_tables.hpp"

namespace qw::netware {

int DrawnColumns(char32_t character) {
    if (character < 0x80) return 1;
    const std::span<const WidthRange> ranges(kWidthRanges, kWidthRangeCount);
    // The ranges must be sorted by first: only the one just before this position can hold the
    // character.
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), character,
        [](char32_t wanted, const WidthRange& range) { return wanted < range.first; });
    if (after == ranges.begin()) return 1;
    const WidthRange& range = *(after - 1);
    return character <= range.last ? range.columns : 1;
}

}  // namespace qw::netware
