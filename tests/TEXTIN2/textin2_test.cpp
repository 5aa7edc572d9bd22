/*
 * Runs the input box on a headless screen with its keys queued beforehand, then checks the text,
 * the exit code, the cursor and the cells left behind. Keys and callbacks go into the host's
 * script first, the cursor is put on the field's first cell, and only then is TEXTIN2 called,
 * which works through the script until the edit ends. Text and exit code come back through
 * reference arguments; what was drawn or sounded is read from the host. A table covers the plain
 * key cases, and separate tests take those that need a look in mid-edit, another controller or
 * another starting column.
 */
#include "TEXTIN2/TEXTIN2.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.hpp"
#include "pc/machine/keys.hpp"
#include "tests/support/headless_fixture.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

namespace keys = pc::keys;
using pc::Keystroke;

constexpr int kRow = 5;
constexpr int kColumn = 10;  // the field's first cell
// Must differ from the attribute the screen has outside the field: the drawing test finds the
// field's end by the first cell without this value.
constexpr int kAttr = 0x1E;
// One refusal is recorded by the host as exactly this string, so counting refusals means comparing
// whole lists of it.
const std::string kRefusalTune = "L16O3EC";

// Turns a string into one character keystroke per byte. A "\r" in the string serves as the Enter
// that ends the edit, as in Typed("net\r").
std::vector<Keystroke> Typed(const std::string& text) {
    std::vector<Keystroke> strokes;
    // The cast keeps codes above 127 positive where char is signed; 132 would otherwise arrive as
    // -124.
    for (char c : text) strokes.push_back(keys::Char(static_cast<std::uint8_t>(c)));
    return strokes;
}

// Joins two key sequences for the tables. The left one is taken by value and extended, so neither
// operand of the caller changes.
std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct EditResult {
    std::string text;
    // Starts at -1, which no case expects, so a call that never stores an exit code cannot pass
    // for an accepted edit (0).
    int exitKey = -1;
};

// Holds what the tests here share: the choice of controller, a complete edit from queued keys to
// result, and the cursor's place counted from the field's start.
class Textin2Test : public test::HeadlessTest {
  protected:
    // The adapter code and the controller flag are set as a pair so that they agree. Tests that
    // don't call this run on the fixture's default machine.
    void Install(bool monochrome) {
        pc::HeadlessOptions options;
        options.adapterCode = monochrome ? 1 : 7;
        options.monochromeController = monochrome;
        Reinstall(options);
    }

    // One whole edit: queue the keys, place the cursor, call TEXTIN2 on a copy of the initial
    // text. The two flags are adjacent ints, digits first, so swapping them at a call compiles
    // without complaint.
    EditResult Edit(const std::string& initial, int fieldLength,
                    const std::vector<Keystroke>& strokes, int digitsOnly = 0, int upperCase = 0) {
        // Queued before the call, because TEXTIN2 does not return until a key, or a filled field,
        // ends the edit.
        for (const Keystroke& k : strokes) host().Key(k);
        // TEXTIN2 takes no position of its own; the field begins where the cursor stands.
        Locate(kRow, kColumn);
        EditResult result{initial, -1};
        TEXTIN2(result.text, fieldLength, digitsOnly, upperCase, result.exitKey, kAttr);
        return result;
    }

    // The cursor's place in the field, 1 = the first cell.
    int Position() { return host().CursorColumn() - kColumn + 1; }
};

// One row of the key table, filled by position in the braces, so a new field belongs at the end
// with a default, like upperCase.
struct KeyCase {
    const char* name;
    std::string initial;
    int fieldLength;
    std::vector<Keystroke> strokes;
    std::string text;
    // 0 accepts, 1 goes back and 2 is Esc. Function keys give higher codes: F1 is 59 and F10 is
    // 68, thus 58 plus the key's number; Ctrl+F10 is 103 and Alt+F1 follows with 104.
    int exitKey;
    // Counted from 1. It may be one more than the field's length: "abc" typed into three cells
    // leaves 4, just past the last cell.
    int position;  // where the cursor stands at the end
    int upperCase = 0;
};
// gtest finds this by the namespace of KeyCase, so it has to stay beside the type; without it a
// failing case would not be printed through PrintCase.
void PrintTo(const KeyCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

// WithParamInterface adds only the parameter. The gtest base already comes with the fixture, and
// TestWithParam would bring in a second one.
class Textin2KeysTest : public Textin2Test, public ::testing::WithParamInterface<KeyCase> {};

// Holds for each row of the table: the cursor is hidden on return, the edit has read all its keys
// and nothing was refused. A case that sounds a refusal or leaves keys over therefore needs a test
// of its own.
TEST_P(Textin2KeysTest, GivesTextExitKeyAndCursor) {
    const KeyCase& c = GetParam();
    const EditResult result = Edit(c.initial, c.fieldLength, c.strokes, 0, c.upperCase);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.exitKey, c.exitKey);
    EXPECT_EQ(Position(), c.position);
    EXPECT_EQ(host().CursorRow(), kRow);
    EXPECT_FALSE(host().CursorVisible());
    // Catches an edit that ended too early, which the text alone may not show when the remaining
    // keys would not have changed it.
    EXPECT_TRUE(host().ScriptDone()) << "keys left unread";
    EXPECT_TRUE(host().Tunes().empty());
}

// A code outside ASCII, built from its number so that the source's encoding plays no part. The row
// using it expects the capitals flag to leave it as it is.
const std::string kUpper132(1, static_cast<char>(132));

// Some results need working out. Four Rights on an empty field leave four blanks, so X lands in
// cell 5 and the cursor on 6. InsertFillingFieldEnds stops with the cursor on 2: the insert turned
// three characters into four and so filled the four-cell field. Ins does nothing past the text or
// in a full field, and End past the text turns inserting off, so the x that follows replaces A.
// CtrlRight in the last word stays: it goes to 5, Right makes it 6, and the second CtrlRight
// leaves 6.
INSTANTIATE_TEST_SUITE_P(
    Keys, Textin2KeysTest,
    ::testing::Values(
        KeyCase{"EnterAtOnce", "ABC", 15, {keys::Enter}, "ABC", 0, 1},
        KeyCase{"TabAccepts", "ABC", 15, {keys::Right, keys::Tab}, "ABC", 0, 2},
        KeyCase{"DownAccepts", "ABC", 15, {keys::Down}, "ABC", 0, 1},
        KeyCase{"UpperCased", "", 15, Typed("net1") + Typed("\r"), "NET1", 0, 5, 1},
        KeyCase{"UpperCaseLeavesCode132", "", 15, Typed(kUpper132 + "\r"), kUpper132, 0, 2, 1},
        KeyCase{"LowerCaseKeptWithoutFlag", "", 15, Typed("net\r"), "net", 0, 4},
        KeyCase{"LastCellEndsEdit", "", 3, Typed("abc"), "abc", 0, 4},
        KeyCase{"SkippedCellsBecomeText",
                "",
                15,
                {keys::Right, keys::Right, keys::Right, keys::Right, keys::Char('X'), keys::Enter},
                "    X",
                0,
                6},
        KeyCase{"OvertypeReplaces",
                "ABCD",
                15,
                {keys::Right, keys::Char('x'), keys::Enter},
                "AxCD",
                0,
                3},
        KeyCase{"InsertBeforeB",
                "ABCD",
                15,
                {keys::Right, keys::Ins, keys::Char('x'), keys::Enter},
                "AxBCD",
                0,
                3},
        KeyCase{"InsAfterTextDoesNothing",
                "AB",
                15,
                {keys::End, keys::Ins, keys::Home, keys::Char('x'), keys::Enter},
                "xB",
                0,
                2},
        KeyCase{"InsOnFullFieldDoesNothing",
                "ABC",
                3,
                {keys::Ins, keys::Char('x'), keys::Enter},
                "xBC",
                0,
                2},
        KeyCase{"InsTogglesBack",
                "AB",
                15,
                {keys::Ins, keys::Ins, keys::Char('x'), keys::Enter},
                "xB",
                0,
                2},
        KeyCase{"PastTextInsertFallsBack",
                "AB",
                15,
                {keys::Ins, keys::End, keys::Home, keys::Char('x'), keys::Enter},
                "xB",
                0,
                2},
        KeyCase{"InsertFillingFieldEnds", "ABC", 4, {keys::Ins, keys::Char('z')}, "zABC", 0, 2},
        KeyCase{"BackspaceOnFirstCell", "AB", 15, {keys::Backspace, keys::Enter}, "AB", 0, 1},
        KeyCase{"BackspaceOnSecondCell",
                "AB",
                15,
                {keys::Right, keys::Backspace, keys::Enter},
                "B",
                0,
                1},
        KeyCase{"BackspacePastText",
                "AB",
                15,
                {keys::End, keys::Right, keys::Backspace, keys::Enter},
                "AB",
                0,
                3},
        KeyCase{"DelClosesGap", "ABC", 15, {keys::Right, keys::Del, keys::Enter}, "AC", 0, 2},
        KeyCase{"DelPastTextIgnored", "AB", 15, {keys::End, keys::Del, keys::Enter}, "AB", 0, 3},
        KeyCase{"LeftOnFirstCellGoesBack", "AB", 15, {keys::Del, keys::Left}, "B", 1, 1},
        KeyCase{"LeftMoves", "AB", 15, {keys::End, keys::Left, keys::Enter}, "AB", 0, 2},
        KeyCase{"UpGoesBack", "AB", 15, {keys::Right, keys::Char('x'), keys::Up}, "Ax", 1, 3},
        KeyCase{"ShiftTabGoesBack", "AB", 15, {keys::ShiftTab}, "AB", 1, 1},
        KeyCase{"EscWritesBack", "AB", 15, {keys::Char('x'), keys::Esc}, "xB", 2, 2},
        KeyCase{"F1", "AB", 15, {keys::F(1)}, "AB", 59, 1},
        KeyCase{"F5", "AB", 15, {keys::Char('z'), keys::F(5)}, "zB", 63, 2},
        KeyCase{"F10", "AB", 15, {keys::F(10)}, "AB", 68, 1},
        KeyCase{"ShiftF1", "AB", 15, {keys::ShiftF(1)}, "AB", 84, 1},
        KeyCase{"CtrlF10", "AB", 15, {keys::CtrlF(10)}, "AB", 103, 1},
        KeyCase{"AltF1", "AB", 15, {keys::AltF(1)}, "AB", 104, 1},
        KeyCase{"AltF10", "AB", 15, {keys::AltF(10)}, "AB", 113, 1},
        KeyCase{"F11Ignored", "AB", 15, {keys::F11, keys::Enter}, "AB", 0, 1},
        KeyCase{"PgUpIgnored", "AB", 15, {keys::PgUp, keys::Enter}, "AB", 0, 1},
        KeyCase{"CtrlLetterIgnored", "AB", 15, {keys::Ctrl('a'), keys::Enter}, "AB", 0, 1},
        KeyCase{"HomeAfterEnd", "ABC", 15, {keys::End, keys::Home, keys::Enter}, "ABC", 0, 1},
        KeyCase{"EndOnFullFieldLeaves", "ABC", 3, {keys::End}, "ABC", 0, 4},
        KeyCase{
            "RightOffLastCellLeaves", "AB", 3, {keys::Right, keys::Right, keys::Right}, "AB", 0, 4},
        KeyCase{"AltCEmpties", "HELLO", 15, {keys::Alt('c'), keys::Enter}, "", 0, 1},
        KeyCase{"AltCThenType",
                "HELLO",
                15,
                {keys::End, keys::Alt('c'), keys::Char('h'), keys::Char('i'), keys::Enter},
                "hi",
                0,
                3},
        KeyCase{"AltRUndoesEdits",
                "HELLO",
                15,
                {keys::Char('x'), keys::Del, keys::Alt('r'), keys::Enter},
                "HELLO",
                0,
                1},
        KeyCase{"AltRAfterAltC",
                "HELLO",
                15,
                {keys::Alt('c'), keys::Alt('r'), keys::Enter},
                "HELLO",
                0,
                1},
        KeyCase{
            "CtrlRightToNextWord", "one two", 15, {keys::CtrlRight, keys::Enter}, "one two", 0, 5},
        KeyCase{"CtrlRightInLastWordStays",
                "one two",
                15,
                {keys::CtrlRight, keys::Right, keys::CtrlRight, keys::Enter},
                "one two",
                0,
                6},
        KeyCase{"CtrlRightOverSpaces", "a   b", 15, {keys::CtrlRight, keys::Enter}, "a   b", 0, 5},
        KeyCase{"CtrlLeftToWordStart",
                "one two",
                15,
                {keys::End, keys::CtrlLeft, keys::Enter},
                "one two",
                0,
                5},
        KeyCase{"CtrlLeftTwice",
                "one two",
                15,
                {keys::End, keys::CtrlLeft, keys::CtrlLeft, keys::Enter},
                "one two",
                0,
                1},
        KeyCase{"CtrlLeftFromInsideWord",
                "one two",
                15,
                {keys::End, keys::Left, keys::CtrlLeft, keys::Enter},
                "one two",
                0,
                5},
        KeyCase{"CtrlEndCutsAtCursor",
                "HELLO",
                15,
                {keys::Right, keys::Right, keys::CtrlEnd, keys::Enter},
                "HE",
                0,
                3},
        KeyCase{"CtrlEndPastTextIgnored",
                "HE",
                15,
                {keys::End, keys::CtrlEnd, keys::Enter},
                "HE",
                0,
                3}),
    qw::test::CaseName{});

// Three letters in fifteen cells: the other twelve must be blanks in the field's attribute, not
// what the screen held before.
TEST_F(Textin2Test, FieldShowsTextPaddedInAttribute) {
    Edit("ABC", 15, {keys::Enter});
    EXPECT_EQ(host().Text(kRow, kColumn, 15), "ABC            ");
    // The field covers columns 10 to 24; column 25 is the first one outside and is checked after
    // the loop.
    for (int column = kColumn; column < kColumn + 15; ++column) {
        EXPECT_EQ(host().Attr(kRow, column), kAttr) << "column " << column;
    }
    EXPECT_NE(host().Attr(kRow, kColumn + 15), kAttr) << "drawn past the field";
}

// Compares the screen, not the returned text, after edits that shorten and lengthen the line.
// Right and Del give ACDEF, the inserted x gives AxCDEF with the cursor on C, two Rights reach E,
// and CtrlEnd removes EF. The freed cells must be blank again.
TEST_F(Textin2Test, ScreenFollowsEdits) {
    Edit("ABCDEF", 10,
         {keys::Right, keys::Del, keys::Ins, keys::Char('x'), keys::Right, keys::Right,
          keys::CtrlEnd, keys::Enter});
    EXPECT_EQ(host().Text(kRow, kColumn, 10), "AxCD      ");
}

TEST_F(Textin2Test, AltCBlanksTheFieldAndAltRRedrawsIt) {
    std::vector<std::string> shown;
    // The callback runs after Alt+C has been handled and before the next key, while TEXTIN2 is
    // still running. Afterwards only the restored text would be left to see.
    host().Key(keys::Alt('c')).Then([&](pc::Machine&) {
        shown.push_back(host().Text(kRow, kColumn, 6));
    });
    host().Key(keys::Alt('r')).Then([&](pc::Machine&) {
        shown.push_back(host().Text(kRow, kColumn, 6));
    });
    host().Key(keys::Enter);
    Locate(kRow, kColumn);
    std::string text = "HELLO";
    int exitKey = -1;
    TEXTIN2(text, 6, 0, 0, exitKey, kAttr);
    EXPECT_EQ(shown, (std::vector<std::string>{"      ", "HELLO "}));
}

// Six characters for five cells: the call returns at once with exit code 0, and neither the text,
// the screen nor the key queue is touched.
TEST_F(Textin2Test, TextLongerThanFieldIsLeftAlone) {
    // Queued only to stay unread. Without a waiting key the last check would have nothing to show.
    host().Key(keys::Enter);
    // Character and attribute are taken before the call, so the comparison needs no knowledge of
    // what an untouched cell holds.
    const int attrBefore = host().Attr(kRow, kColumn);
    const int charBefore = host().Char(kRow, kColumn);
    Locate(kRow, kColumn);
    std::string text = "ABCDEF";
    int exitKey = -1;
    TEXTIN2(text, 5, 0, 0, exitKey, kAttr);
    EXPECT_EQ(text, "ABCDEF");
    EXPECT_EQ(exitKey, 0);
    EXPECT_EQ(host().Char(kRow, kColumn), charBefore);
    EXPECT_EQ(host().Attr(kRow, kColumn), attrBefore);
    EXPECT_FALSE(host().ScriptDone()) << "no key may be read";
}

// A refused character is dropped, sounds once and leaves the cursor where it was; the Enter in the
// same string is no character and is not refused.
TEST_F(Textin2Test, DigitsOnlyRefusesWithOneTunePerCharacter) {
    EditResult one = Edit("", 15, Typed("7x\r"), 1);
    EXPECT_EQ(one.text, "7");
    EXPECT_EQ(host().Tunes(), std::vector<std::string>{kRefusalTune});

    // Starts the second run with an empty list of tunes; the first run's refusal would otherwise
    // make three.
    Reinstall();
    EditResult two = Edit("", 15, Typed("a5b\r"), 1, 1);
    EXPECT_EQ(two.text, "5");
    EXPECT_EQ(host().Tunes(), (std::vector<std::string>{kRefusalTune, kRefusalTune}));
    // Only the 5 moved the cursor, from 1 to 2; the refused a and b did not.
    EXPECT_EQ(Position(), 2);
}

struct ShapeCase {
    const char* name;
    bool monochrome;
    int overtypeFirst, overtypeLast, insertFirst, insertLast;
};
void PrintTo(const ShapeCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

// Takes the controller from the parameter, so each test must call Install itself before it queues
// anything.
class Textin2ShapeTest : public Textin2Test, public ::testing::WithParamInterface<ShapeCase> {};

// Ins on B of ABCD, x: a block while inserting, an underline again at the end.
TEST_P(Textin2ShapeTest, CursorFollowsMode) {
    const ShapeCase& c = GetParam();
    Install(c.monochrome);
    struct Seen {
        int first = -1, last = -1;
        bool visible = false;
    };
    std::vector<Seen> seen;
    // Records the shape at the moment the script reaches it. TEXTIN2 restores the overtype shape
    // and hides the cursor on return, so a later look would miss the insert mode.
    auto look = [&seen](pc::Machine& m) {
        seen.push_back({m.video.cursorStart, m.video.cursorEnd, m.video.cursorVisible});
    };
    // Four looks: before the first key, after Ins on B, after the x, and after End has left the
    // text.
    host().Then(look).Key(keys::Right).Key(keys::Ins).Then(look);
    host().Key(keys::Char('x')).Then(look).Key(keys::End).Then(look).Key(keys::Enter);
    Locate(kRow, kColumn);
    std::string text = "ABCD";
    int exitKey = -1;
    TEXTIN2(text, 15, 0, 0, exitKey, kAttr);

    // An assertion that stops the test, because the lines below index the four looks directly.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, c.overtypeFirst);
    EXPECT_EQ(seen[0].last, c.overtypeLast);
    EXPECT_TRUE(seen[0].visible);
    // Look 1 follows Ins and look 2 the typed x, so inserting must last beyond one character.
    for (int i : {1, 2}) {
        EXPECT_EQ(seen[i].first, c.insertFirst) << "step " << i;
        EXPECT_EQ(seen[i].last, c.insertLast) << "step " << i;
    }
    // The first line alone tells the modes apart, since the last line is the same in both.
    EXPECT_EQ(seen[3].first, c.overtypeFirst) << "past the text: overtype again";
    EXPECT_EQ(text, "AxBCD");
    EXPECT_EQ(machine().video.cursorStart, c.overtypeFirst);
    EXPECT_EQ(machine().video.cursorEnd, c.overtypeLast);
    EXPECT_FALSE(host().CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Controllers, Textin2ShapeTest,
                         ::testing::Values(ShapeCase{"Colour", false, 6, 7, 0, 7},
                                           ShapeCase{"Monochrome", true, 12, 13, 0, 13}),
                         qw::test::CaseName{});

// A field that reaches the last column leaves the cursor on that column.
TEST_F(Textin2Test, CursorStaysOnScreenAtLastColumn) {
    // No Enter is needed: the third character fills the last cell and ends the edit.
    host().Keys("abc");
    Locate(kRow, 78);
    std::string text;
    int exitKey = -1;
    TEXTIN2(text, 3, 0, 0, exitKey, kAttr);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(exitKey, 0);
    EXPECT_EQ(host().CursorRow(), kRow);
    // Cells 78, 79 and 80 are filled; a step further would be column 81, so the cursor is held at
    // 80.
    EXPECT_EQ(host().CursorColumn(), 80);
}

}  // namespace
}  // namespace qw::test
