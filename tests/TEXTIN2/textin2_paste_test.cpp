// Pasted text in the input box: it goes in as text and never ends the edit; what does not fit
// is dropped with one refusal. Typed keys keep their ways (typing the last cell ends the edit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TEXTIN2/TEXTIN2.hpp"
#include "console/screen.hpp"
#include "pc/machine/keys.hpp"
#include "tests/support/headless_fixture.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/test_text.hpp"

namespace qw::test {
namespace {

namespace keys = pc::keys;

constexpr int kRow = 8;
constexpr int kColumn = 5;
constexpr int kAttr = 0x70;
const std::string kRefusalTune = "L16O3EC";

struct PasteCase {
    const char* name;
    int fieldLength;
    int upperCase;
    int pasted;  // characters pasted into the empty field
    bool enterAfter;
};

void PrintTo(const PasteCase& c, std::ostream* out) {
    *out << c.name;
}

class Textin2PasteTest : public test::HeadlessTest,
                         public ::testing::WithParamInterface<PasteCase> {};

// Without Enter, Esc probes the edit: it is still open after the paste, so Esc ends it (2)
// and is read; had the paste ended it, Esc would be left unread.
TEST_P(Textin2PasteTest, FillsAtMostTheFieldAndEndsNothing) {
    const PasteCase& c = GetParam();
    const std::string pasted = Letters(c.pasted);
    const int kept = std::min(c.pasted, c.fieldLength);
    std::string shown;
    int cursorColumn = 0;
    host().Paste(pasted);
    host().Then([&](pc::Machine&) {
        shown = host().Text(kRow, kColumn, c.fieldLength + 1);
        cursorColumn = host().CursorColumn();
    });
    host().Key(c.enterAfter ? keys::Enter : keys::Esc);
    Locate(kRow, kColumn);
    std::string text;
    int exitKey = -1;
    TEXTIN2(text, c.fieldLength, 0, c.upperCase, exitKey, kAttr);
    std::string expected = pasted.substr(0, static_cast<std::size_t>(kept));
    if (c.upperCase != 0) expected = Upper(expected);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(exitKey, c.enterAfter ? 0 : 2);
    EXPECT_TRUE(host().ScriptDone()) << "the paste ended the edit";
    EXPECT_EQ(shown.substr(0, static_cast<std::size_t>(c.fieldLength)),
              expected + std::string(static_cast<std::size_t>(c.fieldLength - kept), ' '));
    EXPECT_EQ(cursorColumn, kColumn + kept);
    EXPECT_NE(host().Attr(kRow, kColumn + c.fieldLength), kAttr) << "written past the field";
    const std::vector<std::string> refusals = c.pasted > c.fieldLength
                                                  ? std::vector<std::string>{kRefusalTune}
                                                  : std::vector<std::string>{};
    EXPECT_EQ(host().Tunes(), refusals);
}

// The server field (15, capitals) and a message field (42: 45 less a three-letter login).
INSTANTIATE_TEST_SUITE_P(Lengths, Textin2PasteTest,
                         ::testing::Values(PasteCase{"ServerOne", 15, 1, 1, false},
                                           PasteCase{"ServerOneShort", 15, 1, 14, false},
                                           PasteCase{"ServerFull", 15, 1, 15, false},
                                           PasteCase{"ServerFullThenEnter", 15, 1, 15, true},
                                           PasteCase{"ServerOneOver", 15, 1, 16, false},
                                           PasteCase{"ServerOneOverThenEnter", 15, 1, 16, true},
                                           PasteCase{"ServerTwice", 15, 1, 30, false},
                                           PasteCase{"ServerTwiceThenEnter", 15, 1, 30, true},
                                           PasteCase{"MessageOneShortThenEnter", 42, 0, 41, true},
                                           PasteCase{"MessageFull", 42, 0, 42, false},
                                           PasteCase{"MessageOneOver", 42, 0, 43, false},
                                           PasteCase{"MessageTwice", 42, 0, 84, false},
                                           PasteCase{"MessageTwiceThenEnter", 42, 0, 84, true}),
                         qw::test::CaseName{});

class Textin2PasteEditTest : public test::HeadlessTest {
  protected:
    std::string Edit(const std::string& initial, int fieldLength, int& exitKey) {
        Locate(kRow, kColumn);
        std::string text = initial;
        TEXTIN2(text, fieldLength, 0, 0, exitKey, kAttr);
        return text;
    }
};

// In insert mode a paste inserts until the field is full; the rest is dropped.
TEST_F(Textin2PasteEditTest, InsertModeInsertsUntilFull) {
    host().Key(keys::Right).Key(keys::Ins).Paste("xyz").Key(keys::Enter);
    int exitKey = -1;
    EXPECT_EQ(Edit("ABCD", 6, exitKey), "AxyBCD");
    EXPECT_EQ(exitKey, 0);
    EXPECT_EQ(host().Tunes(), std::vector<std::string>{kRefusalTune});
}

// After a paste has filled the field a typed character has no cell: it is refused and the
// edit stays; once Backspace makes room, typing the last cell ends the edit as ever.
TEST_F(Textin2PasteEditTest, TypedCharacterAfterAFillingPaste) {
    host().Paste("abcde").Key(keys::Char('x'));
    host().Key(keys::Backspace).Key(keys::Char('y'));
    int exitKey = -1;
    EXPECT_EQ(Edit("", 5, exitKey), "abcdy");
    EXPECT_EQ(exitKey, 0);
    EXPECT_TRUE(host().ScriptDone());
    EXPECT_EQ(host().Tunes(), std::vector<std::string>{kRefusalTune});
}

// Right past a field that a paste filled accepts, as Right on the last cell does.
TEST_F(Textin2PasteEditTest, RightAfterAFillingPasteAccepts) {
    host().Paste("abc").Key(keys::Right);
    int exitKey = -1;
    EXPECT_EQ(Edit("", 3, exitKey), "abc");
    EXPECT_EQ(exitKey, 0);
    EXPECT_TRUE(host().ScriptDone());
}

// Two pastes that do not fit: each is refused once.
TEST_F(Textin2PasteEditTest, EachPasteThatDoesNotFitIsRefusedOnce) {
    host().Paste("abcdefgh").Paste("ijkl").Key(keys::Enter);
    int exitKey = -1;
    EXPECT_EQ(Edit("", 4, exitKey), "abcd");
    EXPECT_EQ(host().Tunes(), (std::vector<std::string>{kRefusalTune, kRefusalTune}));
}

}  // namespace
}  // namespace qw::test
