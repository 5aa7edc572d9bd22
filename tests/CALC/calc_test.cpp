/*
 * Drives the CALC window through a headless host: the keys it will read are queued first, then
 * CALC runs until it closes, and most checks come afterwards. What shows only while the window is
 * open is caught by callbacks queued between the keys, which copy text, colours or labels into
 * locals. The fixture fills the screen with a pattern and keeps a snapshot, so a test can check
 * that closing gives back the cells and the cursor. Paper output is compared with the text the
 * simulated printer collected.
 */
#include "CALC/CALC.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/errors.hpp"
#include "console/screen.hpp"
#include "pc/headless/headless_host.hpp"
#include "pc/machine/keys.hpp"
#include "pc/printer/printer_devices.hpp"
#include "tests/support/headless_fixture.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

namespace keys = pc::keys;

// Where the main flow opens the calculator, in white on blue.
constexpr int kTop = 4, kLeft = 55, kBottom = 21, kRight = 76;
constexpr int kForeground = 15, kBackground = 1;
// The window's colour byte: background 1 times 16 plus foreground 15 gives 31.
constexpr int kWindowAttr = 31;
constexpr int kFieldAttr = 112;
constexpr int kFirstRow = kTop + 2;
constexpr int kCallerRow = 12, kCallerColumn = 30;
constexpr const char* kErrorTune = "L16N40N36";

// Code page 437: B5 and C6 are the ends where the border's double line CD opens for a label. The
// labels are 18, 19, 19 and 20 characters long, so the tests read different widths and expect CD
// where a shorter label leaves the border free.
constexpr const char* kTapeOffLabel = "\xB5 F7 for Printer \xC6";
constexpr const char* kTapeOnLabel = "\xCD\xCD\xCD\xCD\xCD\xB5 Print \xC6\xCD\xCD\xCD\xCD\xCD";
constexpr const char* kWaitingLabel = "\xB5 Turn printer on \xC6";
constexpr const char* kPromptLabel = "\xB5(A)nother / (Q)uit\xC6";

std::string Blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// A row of the tape area from the operator column: the operator (or "=") and the
// right-aligned number, which ends on column left + 17.
std::string Shown(const std::string& marker, const std::string& number) {
    // "+" with "5.00" gives the sign, ten blanks and the number, 15 characters in all. The number
    // may have at most 14 characters, since a negative count would become a huge size in Blanks.
    return marker + Blanks(14 - static_cast<int>(number.size())) + number;
}

// The tape's lines: columns counted from 1, CR LF at the end.
std::string NumberLine(const std::string& number) {
    return Blanks(11 + 13 - static_cast<int>(number.size())) + number + "\r\n";
}
// The marker has to be two characters, "= " or two blanks, so that the 14 places of the number
// cover columns 11-24.
std::string ResultLine(const std::string& marker, const std::string& number) {
    return Blanks(8) + marker + Blanks(14 - static_cast<int>(number.size())) + number + " *\r\n";
}
std::string OperatorThenNumber(char op, const std::string& number) {
    // The sign sits in column 9 and two blanks follow, which puts the number in columns 12-24 as
    // in NumberLine. The calculator prints the sign as soon as the operator is typed and the rest
    // once the number is finished, so the line can be left open between the two.
    return Blanks(8) + op + Blanks(2 + 13 - static_cast<int>(number.size())) + number + "\r\n";
}

struct Screen {
    std::array<int, pc::kRows * pc::kColumns> chars{};
    std::array<int, pc::kRows * pc::kColumns> attrs{};
};

class CalcTest : public test::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        FillScreen();
        Locate(kCallerRow, kCallerColumn);
        // Taken last, once the pattern and the cursor stand, since the later comparisons with the
        // old screen rely on it.
        before_ = Take();
    }

    // Distinct characters and colours everywhere, so misplaced restored cells show.
    static void FillScreen() {
        pc::Machine& machine = pc::TheMachine();
        for (int row = 1; row <= pc::kRows; ++row)
            for (int column = 1; column <= pc::kColumns; ++column) {
                const int offset = machine.video.CellOffset(0, row, column);
                // One column changes n by 1 and one row by 7, so a cell restored from its
                // neighbour differs. Cell (1,1) has n = 8 and gets 'I' with colour 9.
                const int n = row * 7 + column;
                machine.video.Store(offset, static_cast<std::uint8_t>('A' + n % 26));
                machine.video.Store(offset + 1, static_cast<std::uint8_t>(1 + n % 100));
            }
    }

    Screen Take() {
        Screen screen;
        for (int row = 1; row <= pc::kRows; ++row)
            for (int column = 1; column <= pc::kColumns; ++column) {
                const auto i = static_cast<std::size_t>((row - 1) * pc::kColumns + column - 1);
                screen.chars[i] = host().Char(row, column);
                screen.attrs[i] = host().Attr(row, column);
            }
        return screen;
    }

    void Run() {
        CALC(kTop, kLeft, kForeground, kBackground);
        // Catches a calculator that closed before it had read the whole script.
        EXPECT_TRUE(host().ScriptDone()) << host().StepsLeft() << " steps left";
    }

    void ExpectScreenGivenBack() {
        const Screen after = Take();
        EXPECT_EQ(after.chars, before_.chars);
        EXPECT_EQ(after.attrs, before_.attrs);
        EXPECT_EQ(host().CursorRow(), kCallerRow);
        EXPECT_EQ(host().CursorColumn(), kCallerColumn);
    }

    // Records the tape area's rows (operator column onwards) when the script gets there.
    std::vector<std::string>& RecordRows() {
        // The vector is still empty when it is returned; it fills when the script reaches this
        // step inside CALC, so read it only after Run.
        recorded_.emplace_back();
        const std::size_t index = recorded_.size() - 1;
        host().Then([this, index](pc::Machine&) {
            for (int row = kTop + 1; row <= kBottom; ++row)
                recorded_[index].push_back(host().Text(row, kLeft + 3, 15));
        });
        return recorded_[index];
    }
    // The recorded row of a screen row.
    static const std::string& At(const std::vector<std::string>& rows, int row) {
        // Recording starts at kTop + 1, so that row is index 0 and kFirstRow is index 1; a row
        // outside the recording makes at() throw.
        return rows.at(static_cast<std::size_t>(row - kTop - 1));
    }

    std::string RecordLabel(int column, int length) { return host().Text(kBottom, column, length); }

    Screen before_;
    std::deque<std::vector<std::string>> recorded_;  // references stay valid as it grows
};

TEST_F(CalcTest, OpensFramedWithTitleLabelAndAnEmptyField) {
    std::vector<int> frame;
    std::string title, label;
    int fieldAttr = 0, interiorAttr = 0, cursorRow = 0, cursorColumn = 0;
    bool cursorShown = false;
    host().Then([&](pc::Machine&) {
        // The four corners, then one cell of each side; the expected codes are the double-line box
        // characters of code page 437.
        frame = {host().Char(kTop, kLeft),     host().Char(kTop, kRight),
                 host().Char(kBottom, kLeft),  host().Char(kBottom, kRight),
                 host().Char(kTop + 5, kLeft), host().Char(kTop + 5, kRight)};
        title = host().Text(kTop, kLeft + 4, 14);
        label = host().Text(kBottom, kLeft + 2, 18);
        fieldAttr = host().Attr(kFirstRow, kLeft + 5);
        interiorAttr = host().Attr(kTop + 1, kLeft + 1);
        cursorRow = host().CursorRow();
        cursorColumn = host().CursorColumn();
        cursorShown = host().CursorVisible();
    });
    host().Key(keys::Esc);
    Run();
    EXPECT_EQ(frame, (std::vector<int>{0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xBA}));
    EXPECT_EQ(title, "\xB5 Calculator \xC6");
    EXPECT_EQ(label, kTapeOffLabel);
    EXPECT_EQ(fieldAttr, kFieldAttr);
    EXPECT_EQ(interiorAttr, kWindowAttr);
    EXPECT_EQ(cursorRow, kFirstRow);
    EXPECT_EQ(cursorColumn, kLeft + 5);
    EXPECT_TRUE(cursorShown);
    ExpectScreenGivenBack();
    EXPECT_TRUE(host().CursorVisible());  // Esc in the field leaves it as the field set it
}

TEST_F(CalcTest, TwelvePlusFiveEnter) {
    host().Keys("12+5").Key(keys::Enter);
    auto& rows = RecordRows();
    std::string prompt;
    std::vector<int> attrs;
    host().Then([&](pc::Machine&) {
        prompt = RecordLabel(kLeft + 1, 20);
        // The row where the 5 was entered: its cells must have the window's colour again, not the
        // field's 112, once the number is accepted.
        for (int column = kLeft + 2; column <= kLeft + 19; ++column)
            attrs.push_back(host().Attr(kFirstRow + 1, column));
    });
    host().Keys("q");
    Run();
    EXPECT_EQ(At(rows, kFirstRow), Shown(" ", "12.00"));
    EXPECT_EQ(At(rows, kFirstRow + 1), Shown("+", "5.00"));
    EXPECT_EQ(At(rows, kFirstRow + 2), Shown("=", "17.00"));
    EXPECT_EQ(At(rows, kFirstRow + 3), Blanks(15));  // Enter ends at once
    EXPECT_EQ(prompt, kPromptLabel);
    EXPECT_EQ(attrs, std::vector<int>(18, kWindowAttr));
    EXPECT_EQ(host().Printer().tape, "");
    ExpectScreenGivenBack();
}

TEST_F(CalcTest, TwelvePlusFiveOnTheTape) {
    std::string label;
    host().Key(keys::F(7));
    host().Then([&](pc::Machine&) { label = RecordLabel(kLeft + 2, 19); });
    host().Keys("12+5").Key(keys::Enter).Keys("Q");
    Run();
    EXPECT_EQ(label, kTapeOnLabel);
    // Written out by hand, so this test also checks the column arithmetic that the line helpers
    // repeat. The first number is printed twice, as an entry and then as a total without a sign.
    const std::string expected = Blanks(11) + "        12.00\r\n" +         // columns 12-24
                                 Blanks(10) + "         12.00 *\r\n" +      // columns 11-24, " *"
                                 Blanks(8) + "+" + "           5.00\r\n" +  // "+" in column 9
                                 Blanks(8) + "= " + "         17.00 *\r\n";
    EXPECT_EQ(host().Printer().tape, expected);
    // F7 tests the printer with a blank and, once it is ready, takes the blank back with a
    // backspace; received keeps both, tape has neither.
    EXPECT_EQ(host().Printer().received.substr(0, 2), " \b");
}

class FirstNumberEndTest : public CalcTest, public ::testing::WithParamInterface<pc::Keystroke> {};

// The first number becomes the total and "=" the pending operator: the next number is
// shown but takes no part.
TEST_P(FirstNumberEndTest, OpensAnEqualsRowWhoseNumberIsIgnored) {
    // Ending the first number, even with Enter, does not finish the calculation, so 7 and a second
    // Enter are needed to reach the prompt. The total stays 12 whichever key the case uses.
    host().Keys("12").Key(GetParam()).Keys("7").Key(keys::Enter);
    auto& rows = RecordRows();
    std::string prompt;
    host().Then([&](pc::Machine&) { prompt = RecordLabel(kLeft + 1, 20); });
    host().Keys("q");
    Run();
    EXPECT_EQ(At(rows, kFirstRow), Shown(" ", "12.00"));
    EXPECT_EQ(At(rows, kFirstRow + 1), Shown("=", "7.00"));
    EXPECT_EQ(At(rows, kFirstRow + 2), Shown("=", "12.00"));
    EXPECT_EQ(prompt, kPromptLabel);
}

INSTANTIATE_TEST_SUITE_P(Keys, FirstNumberEndTest, ::testing::Values(keys::Char('='), keys::Enter),
                         qw::test::CaseName{});

TEST_F(CalcTest, EqualsAfterALaterNumberShowsTheTotalTwice) {
    // 12+5 shows 17 and leaves "=" pending; 9 is displayed beside it but not used, so Enter shows
    // 17 again.
    host().Keys("12+5=9").Key(keys::Enter);
    auto& rows = RecordRows();
    host().Keys("q");
    Run();
    EXPECT_EQ(At(rows, kFirstRow + 2), Shown("=", "17.00"));
    EXPECT_EQ(At(rows, kFirstRow + 3), Shown("=", "9.00"));
    EXPECT_EQ(At(rows, kFirstRow + 4), Shown("=", "17.00"));
    EXPECT_EQ(At(rows, kFirstRow + 5), Blanks(15));
}

TEST_F(CalcTest, DivisionByZeroShowsInfinityAndGoesOnFromZero) {
    // 7/0 shows as EC, the infinity sign of code page 437, without the error tune, and the total
    // restarts at 0: the following +5 gives 5, not infinity.
    host().Key(keys::F(7)).Keys("7/0+5").Key(keys::Enter);
    auto& rows = RecordRows();
    host().Keys("q");
    Run();
    EXPECT_EQ(At(rows, kFirstRow + 1), Shown("/", "0.00"));
    EXPECT_EQ(At(rows, kFirstRow + 2), Shown("=", "\xEC"));
    EXPECT_EQ(At(rows, kFirstRow + 3), Shown("+", "5.00"));
    EXPECT_EQ(At(rows, kFirstRow + 4), Shown("=", "5.00"));
    EXPECT_NE(host().Printer().tape.find(Blanks(8) + "= " + Blanks(13) + "\xEC\r\n"),
              std::string::npos);
    EXPECT_TRUE(host().Tunes().empty());
}

// 9.99e10 held in single precision is 99 899 998 208: that still shows, 99 900 000 000
// does not; the total keeps its value either way.
TEST_F(CalcTest, TooLargeTotalSoundsTheTuneAndKeepsItsValue) {
    // The totals run 90000000000, 99900000000 and 99800000000. Just the middle one is too large
    // for the window; had it been cut down or cleared when it was refused, the last could not come
    // out 100000000 lower.
    host().Key(keys::F(7)).Keys("9000000000*10+9900000000-100000000").Key(keys::Enter);
    auto& rows = RecordRows();
    host().Keys("q");
    Run();
    EXPECT_EQ(At(rows, kFirstRow + 2), Shown("=", "90000000000.00"));
    EXPECT_EQ(At(rows, kFirstRow + 4), Shown("=", "%%%%%%%%%%%%%%"));
    EXPECT_EQ(At(rows, kFirstRow + 6), Shown("=", "99800000000.00"));
    EXPECT_EQ(host().Tunes(), std::vector<std::string>{kErrorTune});
    // The tape gets the number itself.
    EXPECT_NE(host().Printer().tape.find(ResultLine("= ", "99900000000.00")), std::string::npos);
}

TEST_F(CalcTest, LargestTotalThatShows) {
    // Single-precision values of this size are 8192 apart, so 99900000000 is held as 99899998208,
    // the nearest one. The sum here hits exactly that value and must still be shown, so the limit
    // is inclusive.
    host().Keys("9000000000*10+9899998208").Key(keys::Enter);
    auto& rows = RecordRows();
    host().Keys("q");
    Run();
    EXPECT_EQ(At(rows, kFirstRow + 4), Shown("=", "99899998208.00"));
    EXPECT_TRUE(host().Tunes().empty());
}

// Entry rows run top + 3 .. top + 15; after that the tape area moves up two rows a step.
TEST_F(CalcTest, TapeAreaScrollsByTwoRows) {
    // With the first number on row 6, step n puts its total on row 6 + 2n. Step 7 fills row 20,
    // the last inside the window, so steps 8 and 9 each have to scroll.
    for (int step = 0; step < 9; ++step) host().Keys("1+");
    host().Keys("1").Key(keys::Enter);
    auto& rows = RecordRows();
    host().Keys("q");
    Run();
    // The last total, 10, stands on row 20, and the totals drop by one every two rows upwards, so
    // row / 2 gives the expected number. Row 6 shows 3.00; the totals 1 and 2 have scrolled away.
    for (int row = kFirstRow; row <= kBottom - 1; row += 2)
        EXPECT_EQ(At(rows, row), Shown("=", std::to_string(row / 2) + ".00")) << "row " << row;
    for (int row = kFirstRow + 1; row <= kBottom - 2; row += 2)
        EXPECT_EQ(At(rows, row), Shown("+", "1.00")) << "row " << row;
    EXPECT_EQ(At(rows, kTop + 1), Blanks(15));
}

TEST_F(CalcTest, ScrollLeavesTheFrameAlone) {
    // The total 8 stands on row 20, so the entry opened by the eighth "+" forces the first scroll.
    // The 16 inner rows are then read at both sides, 32 cells.
    for (int step = 0; step < 8; ++step) host().Keys("1+");
    std::vector<int> sides;
    host().Then([&](pc::Machine&) {
        for (int row = kTop + 1; row <= kBottom - 1; ++row) {
            sides.push_back(host().Char(row, kLeft));
            sides.push_back(host().Char(row, kRight));
        }
    });
    host().Key(keys::Esc);
    Run();
    EXPECT_EQ(sides, std::vector<int>(2 * (kBottom - kTop - 1), 0xBA));
}

// Totals around the limits of the picture, both signs. Every total goes on the result row
// from column left + 4 and ends before left + 20; a total beyond 99 899 998 208 either way
// shows the row of "%" with the error tune. The script ends with Enter, so the last total
// stands on its result row when the prompt shows.
struct TotalCase {
    const char* name;
    // Typed before a closing Enter that the test adds. Operators apply strictly from left to
    // right: 0-9000000000*10 makes -90000000000.
    std::string keys;
    int steps;          // numbers after the first: the last total's row is firstRow + 2 steps
    std::string shown;  // columns left + 3 .. left + 20 of that row
    // Counts refused totals on the way too, not just the last one.
    int tunes;
};
void PrintTo(const TotalCase& c, std::ostream* out) {
    *out << c.name;
}

class CalcTotalTest : public CalcTest, public ::testing::WithParamInterface<TotalCase> {
  protected:
    // Cells outside the window that differ from the screen before the calculator opened.
    std::vector<std::string> ChangedOutside() {
        // Meant to run while the window is open: an empty list means that nothing outside the
        // frame differs from the snapshot of SetUp.
        std::vector<std::string> changed;
        const Screen now = Take();
        for (int row = 1; row <= pc::kRows; ++row)
            for (int column = 1; column <= pc::kColumns; ++column) {
                if (row >= kTop && row <= kBottom && column >= kLeft && column <= kRight) continue;
                const auto i = static_cast<std::size_t>((row - 1) * pc::kColumns + column - 1);
                if (now.chars[i] != before_.chars[i] || now.attrs[i] != before_.attrs[i])
                    changed.push_back(std::to_string(row) + "," + std::to_string(column));
            }
        return changed;
    }
};

TEST_P(CalcTotalTest, StaysInsideItsWindow) {
    const TotalCase& c = GetParam();
    // Two rows per step until the area scrolls: 3 steps give row 12, while 32 would give row 70
    // and are held at row 20.
    const int resultRow = std::min(kFirstRow + 2 * c.steps, kBottom - 1);
    std::string shown, rightSide;
    std::vector<std::string> changed;
    host().Keys(c.keys).Key(keys::Enter);
    // The first number alone cannot reach the prompt, so an ignored 0 and another Enter follow;
    // the first row still shows the number under test.
    if (c.steps == 0) host().Keys("0").Key(keys::Enter);
    host().Then([&](pc::Machine&) {
        // Reads up to left + 20, the last column inside the frame, so a number that runs on too
        // far shows in the three cells after the usual end.
        shown = host().Text(resultRow, kLeft + 3, 18);
        for (int row = kTop; row <= kBottom; ++row) rightSide += host().Text(row, kRight, 1);
        changed = ChangedOutside();
    });
    host().Keys("q");
    Run();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(rightSide, "\xBB" + std::string(16, '\xBA') + "\xBC");
    EXPECT_EQ(changed, std::vector<std::string>{});
    EXPECT_EQ(host().Tunes(),
              std::vector<std::string>(static_cast<std::size_t>(c.tunes), kErrorTune));
    ExpectScreenGivenBack();
}

// 10000000000 is the largest entry the number field accepts, so each factor raises the total as
// far as one step can.
std::string TimesTenBillion(int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += "*10000000000";
    return keys;
}

// The tunes follow from the totals on the way. HugePositive passes 1E20, 1E30 and 1E40, three
// refusals; HugeNegative first shows -10000000000 without a tune and then has three. In the
// not-a-number case thirty factors would reach -1E310, past even a double, so the total is minus
// infinity; times 0 that is not a number, the 31st tune. A negative number wider than the 14
// places gets a leading %, and -10000000000.00 then takes 16 columns, which still fit the window.
INSTANTIATE_TEST_SUITE_P(
    Limits, CalcTotalTest,
    ::testing::Values(
        TotalCase{"LargestPositive", "9000000000*10+9899998208", 2, "=99899998208.00   ", 0},
        TotalCase{"FirstPositiveTooLarge", "9000000000*10+9900000000", 2, "=%%%%%%%%%%%%%%   ", 1},
        TotalCase{"HugePositive", "10000000000" + TimesTenBillion(3), 3, "=%%%%%%%%%%%%%%   ", 3},
        TotalCase{"NegativeFillsThePicture", "0-9999999999.99", 1, "=-9999999999.99   ", 0},
        TotalCase{"NegativeBeyondThePicture", "0-10000000000", 1, "=%-10000000000.00 ", 0},
        TotalCase{"LargestNegative", "0-9000000000*10-9899998208", 3, "=%-99899998208.00 ", 0},
        TotalCase{"FirstNegativeTooLarge", "0-9000000000*10-9900000000", 3, "=%%%%%%%%%%%%%%   ",
                  1},
        TotalCase{"HugeNegative", "0-10000000000" + TimesTenBillion(3), 4, "=%%%%%%%%%%%%%%   ", 3},
        TotalCase{"NegativeInfinityThenNotANumber", "0-10000000000" + TimesTenBillion(30) + "*0",
                  32, "=%%%%%%%%%%%%%%   ", 31},
        // The first number shares its row with its total: nothing of the wider entry stays.
        TotalCase{"EntryAtTheLimit", "1+10000000000", 1, "=10000000001.00   ", 0},
        TotalCase{"FirstNumberAtTheEntryLimit", "10000000000", 0, " 10000000000.00   ", 0}),
    qw::test::CaseName{});

// F7 with a digit already typed after it: a ready printer switches the tape on and the digit
// is the first number; a printer that is not ready leaves the tape off and the key that ended
// the wait is dropped.
struct TypedAfterF7Case {
    const char* name;
    std::uint8_t status;
    std::string label;
    std::string firstRow;
    std::string tape;
};
void PrintTo(const TypedAfterF7Case& c, std::ostream* out) {
    *out << c.name;
}

class CalcTypedAfterF7Test : public CalcTest,
                             public ::testing::WithParamInterface<TypedAfterF7Case> {};

TEST_P(CalcTypedAfterF7Test, DigitRightAfterF7) {
    const TypedAfterF7Case& c = GetParam();
    host().Printer().status = c.status;
    // Both keys are pushed in one step, so the 5 already waits behind F7 when the calculator reads
    // it.
    host().Then([](pc::Machine& machine) {
        machine.PushKey(keys::F(7));
        machine.PushKey(keys::Char('5'));
    });
    host().Idle(0.01);
    // With a ready printer 5 and 2 make the first number 52; otherwise the 5 ends the wait and is
    // lost, leaving 2.
    host().Keys("2+");
    std::string label, first;
    host().Then([&](pc::Machine&) {
        label = RecordLabel(kLeft + 2, 19);
        first = host().Text(kFirstRow, kLeft + 3, 15);
    });
    host().Keys("1").Key(keys::Enter).Keys("q");
    Run();
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(first, c.firstRow);
    EXPECT_EQ(host().Printer().tape, c.tape);
}

INSTANTIATE_TEST_SUITE_P(
    Printers, CalcTypedAfterF7Test,
    ::testing::Values(TypedAfterF7Case{"Ready", 0x90, kTapeOnLabel, Shown(" ", "52.00"),
                                       NumberLine("52.00") + ResultLine("  ", "52.00") +
                                           OperatorThenNumber('+', "1.00") +
                                           ResultLine("= ", "53.00")},
                      TypedAfterF7Case{"NotReady", 0x80, kWaitingLabel, Shown(" ", "2.00"), ""}),
    qw::test::CaseName{});

TEST_F(CalcTest, PrinterNotReadyThenAKeyLeavesTheTapeOff) {
    host().Printer().status = 0x80;  // not selected
    std::string waiting, afterKey, afterSecondF7;
    // The idle half second lets the calculator repeat its printer test, which the count of sent
    // blanks below relies on.
    host().Key(keys::F(7)).Idle(0.5);
    host().Then([&](pc::Machine&) { waiting = RecordLabel(kLeft + 2, 19); });
    host().Keys("x");
    host().Then([&](pc::Machine&) { afterKey = RecordLabel(kLeft + 2, 19); });
    host().Keys("12+5").Key(keys::Enter);
    host().Then([&](pc::Machine&) {
        EXPECT_EQ(host().Printer().tape, "");
        const std::string& sent = host().Printer().received;
        EXPECT_GT(sent.size(), 2u);  // tested again and again while it waited
        EXPECT_EQ(sent.find_first_not_of(' '), std::string::npos);
    });
    // A second F7 tests the printer again, which is now ready.
    host().Keys("a");
    host().Then([&](pc::Machine&) { host().Printer().status = 0x90; });
    host().Key(keys::F(7));
    host().Then([&](pc::Machine&) { afterSecondF7 = RecordLabel(kLeft + 2, 19); });
    // 3 with Enter opens an "=" row, so 0 and a second Enter are typed to finish; the total stays
    // 3.
    host().Keys("3").Key(keys::Enter).Keys("0").Key(keys::Enter).Keys("q");
    Run();
    EXPECT_EQ(waiting, kWaitingLabel);
    EXPECT_EQ(afterKey, kWaitingLabel);
    EXPECT_EQ(afterSecondF7, kTapeOnLabel);
    EXPECT_EQ(host().Printer().tape, NumberLine("3.00") + ResultLine("  ", "3.00") +
                                         OperatorThenNumber('=', "0.00") +
                                         ResultLine("= ", "3.00"));
}

TEST_F(CalcTest, F7WhileTheTapeIsOnSwitchesItOff) {
    std::string label;
    // The second F7 comes after the "+" has been printed but before its number, so the paper line
    // stays open and the 2 never reaches it.
    host().Key(keys::F(7)).Keys("1+").Key(keys::F(7));
    host().Then([&](pc::Machine&) { label = RecordLabel(kLeft + 2, 19); });
    host().Keys("2").Key(keys::Enter).Keys("q");
    Run();
    // The off label is one character shorter than the on label; the 19th place has to be border
    // again, not a remnant.
    EXPECT_EQ(label, std::string(kTapeOffLabel) + "\xCD");
    EXPECT_EQ(host().Printer().tape,
              NumberLine("1.00") + ResultLine("  ", "1.00") + Blanks(8) + "+");
}

TEST_F(CalcTest, F7WithANumberHalfTypedStartsTheFieldAgain) {
    std::string field;
    std::vector<int> attrs;
    // F7 arrives with 12 in the field: the tape comes on, the digits are discarded and typing
    // starts over, so the first number is 5 and not 125.
    host().Keys("12").Key(keys::F(7));
    host().Then([&](pc::Machine&) {
        field = host().Text(kFirstRow, kLeft + 5, 13);
        for (int column = kLeft + 5; column <= kLeft + 17; ++column)
            attrs.push_back(host().Attr(kFirstRow, column));
    });
    host().Keys("5+1").Key(keys::Enter).Keys("q");
    Run();
    EXPECT_EQ(field, Blanks(13));
    EXPECT_EQ(attrs, std::vector<int>(13, kFieldAttr));
    EXPECT_EQ(host().Printer().tape, NumberLine("5.00") + ResultLine("  ", "5.00") +
                                         OperatorThenNumber('+', "1.00") +
                                         ResultLine("= ", "6.00"));
}

// Escape mid-calculation with the tape on ends the operator's line, so the next tape starts
// on a fresh line.
TEST_F(CalcTest, EscWithAnOpenTapeLineEndsIt) {
    // Esc comes while the "+" still waits for its number. Unlike F7, which leaves that line open,
    // Esc finishes it with CR LF.
    host().Key(keys::F(7)).Keys("1+").Key(keys::Esc);
    Run();
    EXPECT_EQ(host().Printer().tape,
              NumberLine("1.00") + ResultLine("  ", "1.00") + Blanks(8) + "+\r\n");
    ExpectScreenGivenBack();
}

// The print position is the printer's for the whole run: a line that one calculator left
// open after its tape was switched off is continued by the next one's tape, the number
// still in columns 12-24.
TEST_F(CalcTest, TheNextCalculatorContinuesTheLineLeftOpenInItsColumns) {
    // The first calculator prints 12 and "+", turns its tape off and leaves the line open, as Esc
    // without a tape prints no line end. The second finds the printer in mid-line and puts its 5
    // behind the old "+".
    host().Key(keys::F(7)).Keys("12+").Key(keys::F(7)).Key(keys::Esc);
    host().Key(keys::F(7)).Keys("5").Key(keys::Enter).Key(keys::Esc);
    // Two calls share the one script, each ended by its own Esc. The second total is 5.00, not
    // 17.00, since the paper line carries over but the sum does not.
    CALC(kTop, kLeft, kForeground, kBackground);
    CALC(kTop, kLeft, kForeground, kBackground);
    EXPECT_TRUE(host().ScriptDone()) << host().StepsLeft() << " steps left";
    EXPECT_EQ(host().Printer().tape, NumberLine("12.00") + ResultLine("  ", "12.00") +
                                         OperatorThenNumber('+', "5.00") +
                                         ResultLine("  ", "5.00") + Blanks(8) + "=\r\n");
}

TEST_F(CalcTest, KeyTypedAheadOfThePromptCloses) {
    host().Keys("12+5");
    host().Then([](pc::Machine& machine) {
        // Enter and x are pushed together, so x is already waiting when the prompt appears and
        // closes the window. Typed once the prompt is up, x is ignored, as
        // AnotherStartsAFreshCalculation shows.
        machine.PushKey(keys::Enter);
        machine.PushKey(keys::Char('x'));
    });
    host().Idle(0.01);
    Run();
    ExpectScreenGivenBack();
    EXPECT_FALSE(host().CursorVisible());
}

TEST_F(CalcTest, AnotherStartsAFreshCalculation) {
    host().Keys("12+5").Key(keys::Enter).Keys("x").Key(keys::F(1)).Keys("a");
    auto& fresh = RecordRows();
    std::string label;
    host().Then([&](pc::Machine&) { label = RecordLabel(kLeft + 1, 20); });
    host().Keys("3+4").Key(keys::Enter);
    auto& second = RecordRows();
    host().Key(keys::Esc);
    Run();
    for (int row = kTop + 1; row < kFirstRow; ++row) EXPECT_EQ(At(fresh, row), Blanks(15));
    EXPECT_EQ(At(fresh, kFirstRow + 1), Blanks(15));
    EXPECT_EQ(At(fresh, kFirstRow + 2), Blanks(15));
    // The off label with a border character on either side covers the 20 places of the old prompt,
    // so none of it is left.
    EXPECT_EQ(label, "\xCD" + std::string(kTapeOffLabel) + "\xCD");
    EXPECT_EQ(At(second, kFirstRow), Shown(" ", "3.00"));
    EXPECT_EQ(At(second, kFirstRow + 2), Shown("=", "7.00"));
    ExpectScreenGivenBack();
}

TEST_F(CalcTest, AnotherWithTheTapeOnKeepsPrinting) {
    // A number, Enter, an ignored 0 and Enter print one complete calculation. F7 is pressed just
    // once, so the second block on the paper shows that the tape stays on after A.
    host().Key(keys::F(7)).Keys("1").Key(keys::Enter).Keys("0").Key(keys::Enter).Keys("A");
    std::string label;
    host().Then([&](pc::Machine&) { label = RecordLabel(kLeft + 1, 20); });
    host().Keys("2").Key(keys::Enter).Keys("0").Key(keys::Enter).Key(keys::Esc);
    Run();
    EXPECT_EQ(label, "\xCD" + std::string(kTapeOnLabel));
    EXPECT_EQ(host().Printer().tape,
              NumberLine("1.00") + ResultLine("  ", "1.00") + OperatorThenNumber('=', "0.00") +
                  ResultLine("= ", "1.00") + NumberLine("2.00") + ResultLine("  ", "2.00") +
                  OperatorThenNumber('=', "0.00") + ResultLine("= ", "2.00"));
}

TEST_F(CalcTest, PrinterFaultWhilePrintingRaisesItsError) {
    host().Key(keys::F(7));
    // Set after F7, so that the printer test passes and the fault meets the first number being
    // printed.
    host().Then([&](pc::Machine&) { host().Printer().faultNumber = 27; });
    host().Keys("12+");
    try {
        CALC(kTop, kLeft, kForeground, kBackground);
        FAIL() << "the printer fault did not reach the error handler";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number, 27);
    }
}

// Not built on the fixture, as it installs its own host with a file printer.
TEST(CalcFilePrinter, F7PrintsTheTapeIntoTheFileAsLinuxText) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "quillwire-calc-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const auto path = std::filesystem::path(folder) / "tape.txt";
    pc::HeadlessHost& script = pc::InstallHeadless({}, std::make_unique<pc::FilePrinter>(path));
    script.Key(keys::F(7)).Keys("12+5").Key(keys::Enter).Keys("q");
    CALC(kTop, kLeft, kForeground, kBackground);
    EXPECT_TRUE(script.ScriptDone());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // The columns are those of the other tapes, 19 blanks and five characters ending in column 24,
    // but lines end in LF alone and the blank and backspace of the printer test are absent.
    EXPECT_EQ(content.str(), Blanks(19) + "12.00\n" + Blanks(19) + "12.00 *\n" + Blanks(8) + "+" +
                                 Blanks(11) + "5.00\n" + Blanks(8) + "=" + Blanks(10) +
                                 "17.00 *\n");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qw::test
