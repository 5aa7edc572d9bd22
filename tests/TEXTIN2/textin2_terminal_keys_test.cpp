// The input box fed with the keys as the terminal host decodes them from the bytes that
// xterm-like terminals send, in a UTF-8 locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <variant>

#include "TEXTIN2/TEXTIN2.hpp"
#include "console/screen.hpp"
#include "pc/terminal/key_decoder.hpp"
#include "tests/support/headless_fixture.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

const bool kUtf8Locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;

struct TerminalCase {
    const char* name;
    std::string initial;
    std::string bytes;
    std::string text;
    int exitKey;
    int upperCase = 0;
};
void PrintTo(const TerminalCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class Textin2TerminalKeysTest : public test::HeadlessTest,
                                public ::testing::WithParamInterface<TerminalCase> {
  protected:
    // Everything arrives at once; a trailing lone Esc resolves when its wait runs out. A
    // paste lands in the keyboard buffer whole, as the terminal host delivers it; a refusal
    // is the host's sound, not a key.
    void TypeOnTerminal(const std::string& bytes) {
        ASSERT_TRUE(kUtf8Locale);
        pc::KeyDecoder decoder;
        auto events = decoder.Feed(bytes, 0.0);
        auto late = decoder.Expire(10.0);
        events.insert(events.end(), late.begin(), late.end());
        for (const pc::InputEvent& event : events) {
            if (std::holds_alternative<pc::Refusal>(event)) continue;
            ASSERT_TRUE(std::holds_alternative<pc::Keystroke>(event)) << "not a key";
            const auto& key = std::get<pc::Keystroke>(event);
            if (key.pasted) {
                host().TypeAhead(key);
            } else {
                host().Key(key);
            }
        }
    }
};

TEST_P(Textin2TerminalKeysTest, EditsAsOnThePc) {
    const TerminalCase& c = GetParam();
    TypeOnTerminal(c.bytes);
    Locate(4, 20);
    std::string text = c.initial;
    int exitKey = -1;
    TEXTIN2(text, 15, 0, c.upperCase, exitKey, 0x70);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(exitKey, c.exitKey);
    EXPECT_TRUE(host().ScriptDone()) << "keys left unread";
}

const std::string kRight = "\x1b[C";

INSTANTIATE_TEST_SUITE_P(
    Xterm, Textin2TerminalKeysTest,
    ::testing::Values(
        TerminalCase{"AltCClears", "HELLO",
                     "\x1b"
                     "c\r",
                     "", 0},
        TerminalCase{"AltRRestores", "HELLO",
                     "\x1b"
                     "cxy\x1br\r",
                     "HELLO", 0},
        TerminalCase{"CtrlEndCuts", "HELLO", kRight + kRight + "\x1b[1;5F\r", "HE", 0},
        TerminalCase{"CtrlRightThenType", "one two", "\x1b[1;5CX\r", "one Xwo", 0},
        TerminalCase{"CtrlLeftThenType", "one two", "\x1b[F\x1b[1;5DX\r", "one Xwo", 0},
        TerminalCase{"HomeAndEnd", "ab", "\x1b[Fc\x1b[Hd\r", "dbc", 0},
        TerminalCase{"Vt220HomeAndEnd", "ab", "\x1b[4~c\x1b[1~d\r", "dbc", 0},
        TerminalCase{"InsertAndDelete", "abc", kRight + "\x1b[2~x\x1b[3~\r", "axc", 0},
        TerminalCase{"BackspaceByte127", "AB", kRight + "\x7f\r", "B", 0},
        TerminalCase{"ShiftTab", "AB", "\x1b[Z", "AB", 1},
        TerminalCase{"UpArrow", "AB", "x\x1b[A", "xB", 1},
        TerminalCase{"DownArrow", "AB", "\x1b[B", "AB", 0},
        TerminalCase{"LeftOnFirstCell", "AB", "\x1b[D", "AB", 1},
        TerminalCase{"LoneEscape", "AB", "x\x1b", "xB", 2},
        TerminalCase{"F1", "AB", "\x1bOP", "AB", 59},
        TerminalCase{"F5", "AB", "\x1b[15~", "AB", 63},
        TerminalCase{"ShiftF1", "AB", "\x1b[1;2P", "AB", 84},
        TerminalCase{"CtrlF10", "AB", "\x1b[21;5~", "AB", 103},
        TerminalCase{"AltF1", "AB", "\x1b[1;3P", "AB", 104},
        TerminalCase{"PgUpIgnored", "AB", "\x1b[5~\r", "AB", 0},
        TerminalCase{"TabAccepts", "AB", "\t", "AB", 0},
        TerminalCase{"UpperCaseKeepsAccent", "", "net\xc3\xa9\r", "NET\x82", 0, 1},
        TerminalCase{"PlainLetterUpperCased", "", "\xc5\xbc\xc5\x82\xc3\xb3w\r", "ZL\xa2W", 0, 1},
        TerminalCase{"UntypeableCharacterLeftOut", "",
                     "a\xd0\x96"
                     "b\r",
                     "ab", 0},
        // A paste is text: its line breaks are blanks, its Esc no key; what does not fit
        // is dropped, and only the typed Enter or Esc after it ends the edit.
        TerminalCase{"PasteThenEnter", "", "\x1b[200~one\r\ntwo\r\n\x1b[201~\r", "one two", 0},
        TerminalCase{"PasteEndsNothing", "", "\x1b[200~a\rb\x1b[Bc\t\x1b[201~\x1b", "a b[Bc", 2},
        TerminalCase{"PasteFillsTheFieldAndStaysOpen", "", "\x1b[200~123456789012345\x1b[201~\x1b",
                     "123456789012345", 2},
        TerminalCase{"PasteBeyondTheFieldDropsTheRest", "",
                     "\x1b[200~123456789012345678\x1b[201~\r", "123456789012345", 0},
        TerminalCase{"PasteUpperCased", "", "\x1b[200~fs1\x1b[201~\r", "FS1", 0, 1}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
