/*
 * Checks the text a failing assertion would show for a keystroke, through googletest's own printer
 * and not by calling the naming functions. One table pairs keys with their expected text, covering
 * named keys, numbered and lettered forms, pasted characters, and keys that fall back to their raw
 * fields.
 */
#include "tests/support/keystroke_printer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pc/machine/keys.hpp"

namespace qw::pc {
namespace {

// The expected text is what PrintToString returns, with any escapes included: the quote character
// is expected as Char('\'').
struct NameCase {
    Keystroke key;
    std::string shown;
};

TEST(KeystrokePrinter, ShowsAKeyByTheNameItIsTypedWith) {
    for (const NameCase& c : {
             NameCase{keys::Enter, "Enter"},
             NameCase{keys::Esc, "Esc"},
             NameCase{keys::ShiftTab, "ShiftTab"},
             NameCase{keys::CtrlPgUp, "CtrlPgUp"},
             NameCase{keys::F(1), "F(1)"},
             NameCase{keys::F(10), "F(10)"},
             NameCase{keys::F12, "F12"},
             NameCase{keys::ShiftF(5), "ShiftF(5)"},
             NameCase{keys::CtrlF(10), "CtrlF(10)"},
             NameCase{keys::AltF(1), "AltF(1)"},
             NameCase{keys::Alt('x'), "Alt('X')"},
             NameCase{keys::Ctrl('c'), "Ctrl('C')"},
             NameCase{keys::Char('a'), "Char('a')"},
             NameCase{keys::Char('\''), "Char('\\'')"},
             NameCase{keys::Char(0xC4), "Char(196)"},
             NameCase{keys::Pasted('q'), "Pasted('q')"},
             NameCase{keys::Pasted(' '), "Pasted(' ')"},
             // No name: what the BIOS keeps.
             NameCase{Keystroke{13, 0}, "Char(13)"},
             NameCase{Keystroke{13, 99}, "Keystroke{13, 99}"},
             NameCase{keys::Extended(200), "Keystroke{0, 200}"},
             NameCase{Keystroke{13, 28, true}, "Pasted{13, 28}"},
         }) {
        // PrintToString picks up PrintTo from the header; without that overload googletest would
        // use its default printing.
        EXPECT_EQ(::testing::PrintToString(c.key), c.shown);
    }
}

}  // namespace
}  // namespace qw::pc
