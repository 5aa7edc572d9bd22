/*
 * Tests EditNumberField on its own by feeding it scripted keys and looking at what it hands back.
 * Edit queues the keys, calls the field at row 10, column 20, and returns the ending key, the text
 * and the cursor column; the field has to read the entire script before it returns. One table
 * covers the editing keys, another runs the same checks for the keys that end the field, and
 * single tests cover the upper limit, a full field and the cursor shape.
 */
#include "CALC/number_field.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/headless/headless_host.hpp"
#include "pc/machine/keys.hpp"
#include "tests/support/headless_fixture.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

namespace keys = pc::keys;
using Script = std::vector<pc::Keystroke>;

constexpr int kRow = 10;
constexpr int kStart = 20;  // field columns 20..32
constexpr int kEnd = kStart + 12;
constexpr int kFieldAttr = 112;
constexpr const char* kErrorTune = "L16N40N36";

Script Typed(const std::string& text) {
    Script script;
    for (char ch : text) script.push_back(keys::Char(static_cast<std::uint8_t>(ch)));
    return script;
}

// Takes the left side by value, so appending leaves the caller's script unchanged.
Script operator+(Script first, const Script& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Script Repeat(pc::Keystroke key, int times) {
    return Script(static_cast<std::size_t>(times), key);
}

struct FieldResult {
    int key = 0;
    std::string text;
    int column = 0;
};

class NumberFieldTest : public test::HeadlessTest {
  protected:
    // Keys are added behind whatever the test has already queued on the host, which lets a test
    // place its own callbacks first.
    FieldResult Edit(const Script& script) {
        for (const pc::Keystroke& key : script) host().Key(key);
        FieldResult result;
        // The column goes in as the start position and comes back as the cursor's last place.
        result.column = kStart;
        EditNumberField(kFieldAttr, result.key, result.text, kRow, result.column);
        EXPECT_TRUE(host().ScriptDone()) << "the field returned before the script ended";
        return result;
    }
};

struct EditCase {
    const char* name;
    Script keys;
    std::string text;  // the 13 characters of the field
    int column;
};
void PrintTo(const EditCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class NumberFieldEditTest : public NumberFieldTest,
                            public ::testing::WithParamInterface<EditCase> {};

TEST_P(NumberFieldEditTest, LeavesTheFieldAndCursorAsEdited) {
    const EditCase& c = GetParam();
    // Enter is added here, so a table entry holds the editing keys alone. Its final text must not
    // be above the limit, or Enter would be refused with a tune.
    const FieldResult result = Edit(c.keys + Script{keys::Enter});
    EXPECT_EQ(result.key, calckey::Enter);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.column, c.column);
    // The text comes from the screen, which shows it in the field's colour.
    EXPECT_EQ(host().Text(kRow, kStart, 13), c.text);
    for (int column = kStart; column <= kEnd; ++column)
        EXPECT_EQ(host().Attr(kRow, column), kFieldAttr) << "column " << column;
    EXPECT_TRUE(host().Tunes().empty());
}

// The cursor stops at the last column, 32. LastColumnOverwritten types 15 digits: twelve stand,
// then 2, 3 and 4 replace each other in column 32. Backspace normally blanks the character to the
// left without closing the gap, so 123 becomes "1 3"; Del does close it. With the last column
// filled, Backspace blanks that character and stays at 32; with it blank, it steps back to 31 as
// usual. In insert mode the thirteenth character falls off the end, but in the last column itself
// typing overwrites.
INSTANTIATE_TEST_SUITE_P(
    Keys, NumberFieldEditTest,
    ::testing::Values(
        EditCase{"Digits", Typed("123"), "123          ", kStart + 3},
        EditCase{"BlankField", {}, "             ", kStart},
        EditCase{"PointsStandAsTyped", Typed("1.2.3"), "1.2.3        ", kStart + 5},
        EditCase{"OtherCharactersIgnored", Typed("1a2") + Script{keys::F(1)} + Typed("3"),
                 "123          ", kStart + 3},
        EditCase{"LastColumnOverwritten", Typed("000000000001234"), "0000000000014", kEnd},
        EditCase{"BackspaceInTheMiddle", Typed("123") + Script{keys::Left, keys::Backspace},
                 "1 3          ", kStart + 1},
        EditCase{"BackspaceAtStartDoesNothing", Typed("12") + Script{keys::Home, keys::Backspace},
                 "12           ", kStart},
        EditCase{"BackspaceOnFilledLastColumn", Typed("0000000000012") + Script{keys::Backspace},
                 "000000000001 ", kEnd},
        EditCase{
            "BackspaceOnBlankLastColumn",
            Typed("0000000000012") + Script{keys::Left, keys::Del, keys::Right, keys::Backspace},
            "00000000000  ", kEnd - 1},
        EditCase{"InsertMovesTheRestRight",
                 Typed("1.23456789012") + Script{keys::Home, keys::Ins} + Typed("9"),
                 "91.2345678901", kStart + 1},
        EditCase{"InsertInTheLastColumnOverwrites",
                 Typed("1.23456789012") + Script{keys::Ins, keys::End} + Typed("7"),
                 "1.23456789017", kEnd},
        EditCase{"OverwriteAfterHome", Typed("123") + Script{keys::Home} + Typed("9"),
                 "923          ", kStart + 1},
        EditCase{"DelAtFirstColumn", Typed("123") + Script{keys::Home, keys::Del}, "23           ",
                 kStart},
        EditCase{"EndBehindTheLastCharacter", Typed("12") + Script{keys::Home, keys::End},
                 "12           ", kStart + 2},
        EditCase{"EndOnFilledLastColumn", Typed("1.23456789012") + Script{keys::Home, keys::End},
                 "1.23456789012", kEnd},
        EditCase{"LeftStopsAtTheStart", Typed("1") + Repeat(keys::Left, 3) + Typed("5"),
                 "5            ", kStart + 1},
        EditCase{"RightMovesOverBlanks", Repeat(keys::Right, 2) + Typed("4"), "  4          ",
                 kStart + 3}),
    qw::test::CaseName{});

struct EndKeyCase {
    const char* name;
    pc::Keystroke key;
    int code;
};
void PrintTo(const EndKeyCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class NumberFieldEndKeyTest : public NumberFieldTest,
                              public ::testing::WithParamInterface<EndKeyCase> {};

TEST_P(NumberFieldEndKeyTest, ReportsTheCalcKey) {
    // 42 stays as typed whichever key ends the field: the key is reported as a code and does not
    // become part of the text.
    const FieldResult result = Edit(Typed("42") + Script{GetParam().key});
    EXPECT_EQ(result.key, GetParam().code);
    EXPECT_EQ(result.text, "42           ");
}

INSTANTIATE_TEST_SUITE_P(Keys, NumberFieldEndKeyTest,
                         ::testing::Values(EndKeyCase{"Plus", keys::Char('+'), calckey::Plus},
                                           EndKeyCase{"Minus", keys::Char('-'), calckey::Minus},
                                           EndKeyCase{"Times", keys::Char('*'), calckey::Times},
                                           EndKeyCase{"Divide", keys::Char('/'), calckey::Divide},
                                           EndKeyCase{"Equals", keys::Char('='), calckey::Equals},
                                           EndKeyCase{"F7", keys::F(7), calckey::F7},
                                           EndKeyCase{"Esc", keys::Esc, calckey::Esc},
                                           EndKeyCase{"Enter", keys::Enter, calckey::Enter}),
                         qw::test::CaseName{});

TEST_F(NumberFieldTest, ExactlyTenThousandMillionIsAccepted) {
    // The limit itself still passes; the next test shows that 1 more is refused.
    const FieldResult result = Edit(Typed("10000000000") + Script{keys::Enter});
    EXPECT_EQ(result.text, "10000000000  ");
    EXPECT_TRUE(host().Tunes().empty());
}

// Above the limit every ending key is refused with the tune until the number is edited down.
TEST_P(NumberFieldEndKeyTest, AboveTheLimitKeepsTheUserInTheField) {
    // 10000000001 is refused once; Backspace removes the final 1, 0 makes it 10000000000, and the
    // same key now succeeds. F7 and Esc are among the keys tried, so they too cannot leave a
    // number that is too large.
    const FieldResult result = Edit(Typed("10000000001") + Script{GetParam().key, keys::Backspace} +
                                    Typed("0") + Script{GetParam().key});
    EXPECT_EQ(result.key, GetParam().code);
    EXPECT_EQ(result.text, "10000000000  ");
    EXPECT_EQ(host().Tunes(), std::vector<std::string>{kErrorTune});
}

// 9123456789012 is above the limit: Enter is refused until Del brings the value down.
TEST_F(NumberFieldTest, InsertOnAFullFieldDropsTheLastCharacter) {
    std::string shown;
    // The 9 goes in front of 1234567890123 and pushes the 3 out. These keys are queued ahead of
    // Edit's, so the callback can read the screen before the first Enter.
    host().Keys("1234567890123").Key(keys::Home).Key(keys::Ins).Key(keys::Char('9'));
    host().Then([&](pc::Machine&) { shown = host().Text(kRow, kStart, 13); });
    // After the refused Enter, four Dels at the start remove 9, 1, 2 and 3, leaving 456789012.
    const FieldResult result = Edit(
        Script{keys::Enter, keys::Home, keys::Del, keys::Del, keys::Del, keys::Del, keys::Enter});
    EXPECT_EQ(shown, "9123456789012");
    EXPECT_EQ(result.text, "456789012    ");
    EXPECT_EQ(host().Tunes(), std::vector<std::string>{kErrorTune});
}

// Insert mode shows a block cursor, overwrite a thin line; every call starts in overwrite.
TEST_F(NumberFieldTest, InsKeySwitchesTheCursorShape) {
    // Holds the cursor's first scan line: with the last line at 7, a start of 7 is a thin line and
    // 0 a full block.
    std::vector<int> firstLines;
    auto record = [&](pc::Machine& machine) { firstLines.push_back(machine.video.cursorStart); };
    // Recorded before the first Ins, after it and after the second, so the middle value is the one
    // for insert mode.
    host().Then(record).Key(keys::Ins).Then(record).Key(keys::Ins).Then(record).Key(keys::Ins);
    host().Key(keys::Enter);
    int key = 0;
    std::string text;
    int column = kStart;
    EditNumberField(kFieldAttr, key, text, kRow, column);
    EXPECT_EQ(firstLines, (std::vector<int>{7, 0, 7}));
    EXPECT_EQ(pc::TheMachine().video.cursorEnd, 7);
    EXPECT_TRUE(host().CursorVisible());
    EXPECT_EQ(host().CursorRow(), kRow);
    EXPECT_EQ(host().CursorColumn(), kStart);
}

}  // namespace
}  // namespace qw::test
