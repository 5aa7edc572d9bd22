// The columns a message's row is counted in on a terminal that reads UTF-8: never fewer
// than the terminal draws.
#include "netware/local/character_widths.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace qw::netware {
namespace {

TEST(DrawnColumns, AsWideAsATerminalMayDrawTheCharacter) {
    struct WidthCase {
        const char* label;
        char32_t character;
        int columns;
    };
    const std::vector<WidthCase> cases = {
        {"ASCII", U'a', 1},
        {"a letter with a mark of narrow width", U'\u017C', 1},  // ż
        {"a Cyrillic letter of ambiguous width", U'\u0436', 2},  // ж
        {"a letter of ambiguous width", U'\u00E9', 2},           // é: xterm -cjk_width draws 2
        {"a box line of ambiguous width", U'\u2500', 2},
        {"a combining acute accent", U'\u0301', 0},
        {"an enclosing circle", U'\u20DD', 0},
        {"a CJK ideograph", U'\u65E5', 2},
        {"a CJK ideograph beyond the first plane", U'\U00020820', 2},
        {"a full-width letter", U'\uFF21', 2},
        {"an emoji", U'\U0001F600', 2},
        {"the emoji variation selector, which widens what it follows", U'\uFE0F', 1},
        {"a code point no character has yet", U'\u0378', 2},
        {"a Latin letter of narrow width far from ASCII", U'\u024F', 1},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DrawnColumns(c.character), c.columns);
    }
}

}  // namespace
}  // namespace qw::netware
