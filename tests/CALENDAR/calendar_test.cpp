/*
 * Checks the day number arithmetic and the month window that is drawn from it. DayNumber is
 * compared with worked values, with the calendar of std::chrono and with a simpler formula that
 * holds for two centuries. The window tests fill a headless screen with a pattern, take a
 * snapshot, call CALENDAR and read characters and attributes back from the host. The last argument
 * of CALENDAR opens the window with 1 and closes it with 0, and closing has to bring back the
 * snapshot.
 */
#include "CALENDAR/CALENDAR.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "console/screen.hpp"
#include "tests/support/headless_fixture.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/screen_snapshot.hpp"

namespace qw::test {
namespace {

struct DayNumberCase {
    int month, year, dayNumber;
};
void PrintTo(const DayNumberCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class DayNumberTest : public ::testing::TestWithParam<DayNumberCase> {};

// The differences of the four values are 31, 29 and 31, the lengths of January, February and March
// 2000, so the table also crosses a leap day.
TEST_P(DayNumberTest, MatchesWorkedValues) {
    EXPECT_EQ(DayNumber(GetParam().month, GetParam().year), GetParam().dayNumber);
}

INSTANTIATE_TEST_SUITE_P(Values, DayNumberTest,
                         ::testing::Values(DayNumberCase{1, 2000, 36587},
                                           DayNumberCase{2, 2000, 36618},
                                           DayNumberCase{3, 2000, 36647},
                                           DayNumberCase{4, 2000, 36678}),
                         qw::test::CaseName{});

// The civil calendar, 0 Sunday .. 6 Saturday, and the length of the month.
struct CivilMonth {
    int firstWeekday, days;
};
// The independent reference for the tests below. The month must be 1 to 12, because std::chrono
// has no valid month 13; callers that need the month after December ask DayNumber instead.
CivilMonth Civil(int month, int year) {
    using namespace std::chrono;
    const auto ym = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)};
    // Converting to sys_days is what yields a weekday, and c_encoding() below numbers it from 0
    // for Sunday, the same scale as firstWeekday.
    const weekday first{sys_days{ym / 1}};
    // The library picks the last day itself, so the leap year rule is not written a second time in
    // this test.
    const auto last = year_month_day_last{ym / std::chrono::last}.day();
    return {static_cast<int>(first.c_encoding()), static_cast<int>(static_cast<unsigned>(last))};
}

// What the window draws from the day numbers: the weekday counter v = first mod 7 + 1
// (7 Sunday, 1 Monday ...), and the difference to the next month's first day.
CivilMonth FromDayNumbers(int month, int year) {
    const int first = DayNumber(month, year);
    // The % operator keeps the sign of a negative number, and day numbers are negative for the
    // years around zero. Adding 7 and reducing again brings the remainder into 0 to 6: -3 becomes
    // 4. January 2000 has 36587, remainder 5, so v is 6, a Saturday.
    const int v = (first % 7 + 7) % 7 + 1;
    // v % 7 turns the 7 of Sunday into 0 and leaves 1 to 6 alone. In December the length needs
    // DayNumber for month 13.
    return {v % 7, DayNumber(month + 1, year) - first};
}

// Years before 1 need floor, not truncation, and are the proleptic calendar too.
TEST(DayNumberCivil, EveryMonthOfSixCenturiesAndAroundYearZero) {
    // The list mixes leap years such as -400, -4 and 0 with common years such as -100 and -1, so
    // both sides of the century rule are met below year 1.
    for (int year : {-401, -400, -101, -100, -4, -1, 0, 1, 4}) {
        for (int month = 1; month <= 12; ++month) {
            const CivilMonth want = Civil(month, year), got = FromDayNumbers(month, year);
            EXPECT_EQ(got.firstWeekday, want.firstWeekday) << month << "/" << year;
            EXPECT_EQ(got.days, want.days) << month << "/" << year;
        }
    }
    for (int year = 1800; year <= 2400; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const CivilMonth want = Civil(month, year), got = FromDayNumbers(month, year);
            // ASSERT ends the test at the first wrong month. With 601 years of twelve months, a
            // shifted formula would otherwise report thousands of failures.
            ASSERT_EQ(got.firstWeekday, want.firstWeekday) << month << "/" << year;
            ASSERT_EQ(got.days, want.days) << month << "/" << year;
        }
    }
}

// From January 1901 to December 2099 the numbers are those of 365.25 days a year alone.
TEST(DayNumberCivil, NineteenOhOneToTwentyNinetyNineKeepThePlainFormula) {
    // Worked for January 2000: mm is 14 and yy is 1999, so 1461 * 1999 / 4 is 730134, less 693975
    // is 36159, plus 306 * 14 / 10 = 428 gives 36587, the value in the table above.
    const auto plain = [](int month, int year) {
        // January and February count as late months of the year before, which puts the leap day at
        // the end of the counted year, where it shifts no other month.
        const int mm = month > 2 ? month + 1 : month + 13;
        const int yy = month > 2 ? year : year - 1;
        // The factors stand for 365.25 and 30.6 in whole numbers. Each product has to be formed
        // before its division: 1461 / 4 taken first would be 365 and lose the leap days.
        return 1461 * yy / 4 - 693975 + 306 * mm / 10;
    };
    for (int year = 1901; year <= 2099; ++year)
        for (int month = 1; month <= 13; ++month)
            ASSERT_EQ(DayNumber(month, year), plain(month, year)) << month << "/" << year;
}

// The length of December is the difference to month 13, so DayNumber has to accept 13 and carry it
// into the next year.
TEST(DayNumberMonthLengths, ThirteenIsJanuaryOfNextYear) {
    EXPECT_EQ(DayNumber(13, 1999), DayNumber(1, 2000));
}

struct LengthCase {
    int month, year, days;
};
void PrintTo(const LengthCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class MonthLengthTest : public ::testing::TestWithParam<LengthCase> {};

// Checks lengths without weekdays, so a fault in the offset between months shows up apart from one
// in the start of the week. For February 2000 it is 36647 - 36618 = 29.
TEST_P(MonthLengthTest, DifferenceOfDayNumbers) {
    const LengthCase& c = GetParam();
    EXPECT_EQ(DayNumber(c.month + 1, c.year) - DayNumber(c.month, c.year), c.days)
        << c.month << "/" << c.year;
}

// April, September and February are where 30.6 * mm lands on a whole number.
INSTANTIATE_TEST_SUITE_P(
    Months, MonthLengthTest,
    ::testing::Values(LengthCase{1, 2000, 31}, LengthCase{2, 2000, 29}, LengthCase{2, 1996, 29},
                      LengthCase{2, 1999, 28}, LengthCase{3, 1999, 31}, LengthCase{4, 1999, 30},
                      LengthCase{5, 1999, 31}, LengthCase{6, 1999, 30}, LengthCase{7, 1999, 31},
                      LengthCase{8, 1999, 31}, LengthCase{9, 1999, 30}, LengthCase{10, 1999, 31},
                      LengthCase{11, 1999, 30}, LengthCase{12, 1999, 31}, LengthCase{2, 1900, 28},
                      LengthCase{2, 2100, 28}, LengthCase{2, 1600, 29}, LengthCase{2, 2400, 29},
                      LengthCase{2, 1800, 28}, LengthCase{2, 0, 29}, LengthCase{2, -1, 28},
                      LengthCase{2, -4, 29}, LengthCase{4, -1, 30}),
    qw::test::CaseName{});

// The window takes 12 rows and 24 columns from this corner, counted from 1: rows 3 to 14 and
// columns 52 to 75.
constexpr int kTop = 3;
constexpr int kLeft = 52;
constexpr int kFrameAttr = 1;
constexpr int kTextAttr = 14;
// The low four bits of an attribute are the text colour, but the background has only three, so 14
// loses its top bit and becomes 6; 6 * 16 + 0 is 96.
constexpr int kTodayAttr = 96;  // black on brown: 14 with its colours exchanged

// Holds the screen as it was before any CALENDAR call, so each test can ask whether closing, or
// refusing to open, left it unchanged. The pattern makes cells differ from plain blanks, so a cell
// that is merely cleared does not pass for a restored one.
class CalendarTest : public test::HeadlessTest {
  protected:
    void SetUp() override {
        // The base class goes first because the next two lines use its machine and host. The
        // snapshot comes last, since it has to contain the pattern.
        HeadlessTest::SetUp();
        test::FillScreenWithPattern(machine());
        before_ = test::TakeSnapshot(host());
    }
    // A test that has already closed its window may be closed again here: closing with nothing
    // open leaves the screen alone.
    void TearDown() override { Close(); }  // never leave a window for the next test

    void Open(int month, int day, int year, int frameAttr = kFrameAttr, int textAttr = kTextAttr) {
        CALENDAR(month, day, year, kTop, kLeft, frameAttr, textAttr, 1);
    }
    // Only the final 0 matters for the result: the test with two windows closes one at row 10 with
    // these same arguments and still expects the first screen back.
    void Close() { CALENDAR(1, 1, 2000, kTop, kLeft, kFrameAttr, kTextAttr, 0); }

    // Twenty characters inside the frame. The month name starts at the second of them and the year
    // at the thirteenth.
    std::string Title() { return host().Text(kTop + 1, kLeft + 3, 20); }

    // The two digits of a day as the window shows them, found from its weekday: rows of
    // Sunday to Saturday from top + 5, three columns a day.
    struct DayCell {
        int row, column;  // of the blank before the digits
    };
    // For 31 January 2000 the first weekday is 6, so the slot is 36, which is row 5 and column 1
    // of the grid. That gives screen row 13, the last one above the bottom frame, and column 56.
    static DayCell CellOf(int firstWeekday, int day) {
        const int slot = firstWeekday + day - 1;
        return {kTop + 5 + slot / 7, kLeft + 1 + 3 * (slot % 7)};
    }

    test::ScreenSnapshot before_;
};

// Days below 10 are padded with a blank, not a zero, to keep the digits right-aligned in their
// cell.
std::string TwoDigits(int day) {
    return day < 10 ? " " + std::to_string(day) : std::to_string(day);
}

// The weekday and length are stated as expected values and not taken from DayNumber, so an error
// there cannot cancel itself out in the window test.
struct MonthCase {
    const char* name;
    int month, year;
    int firstWeekday;  // 0 Sunday .. 6 Saturday, from the real calendar
    int days;
    int markedDay;
};
void PrintTo(const MonthCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

// The parameter comes in through WithParamInterface because CalendarTest already is a GoogleTest
// fixture; TestWithParam would add a second Test base.
class CalendarMonthTest : public CalendarTest, public ::testing::WithParamInterface<MonthCase> {};

// Walks the whole grid: each day of the month, then the cells in front of the first day and the
// cells after the last one.
TEST_P(CalendarMonthTest, DaysStandUnderTheirWeekdays) {
    const MonthCase& c = GetParam();
    Open(c.month, c.markedDay, c.year);
    for (int day = 1; day <= c.days; ++day) {
        const DayCell cell = CellOf(c.firstWeekday, day);
        EXPECT_EQ(host().Text(cell.row, cell.column, 3), " " + TwoDigits(day)) << "day " << day;
        EXPECT_EQ(host().Attr(cell.row, cell.column), kTextAttr) << "blank before " << day;
        // Only the two digits are marked and the blank before them keeps the text colour. In the
        // MarkOutsideMonth case the marked day is 31 in a month of 30, so no day matches and the
        // loop expects no marked digits.
        const int digitsAttr = day == c.markedDay ? kTodayAttr : kTextAttr;
        EXPECT_EQ(host().Attr(cell.row, cell.column + 1), digitsAttr) << "day " << day;
        EXPECT_EQ(host().Attr(cell.row, cell.column + 2), digitsAttr) << "day " << day;
    }
    // The cells before the first day are blanks in the frame's colour, and so is every
    // cell after the last day: the month has exactly its length.
    for (int column = kLeft + 1; column < CellOf(c.firstWeekday, 1).column; ++column) {
        EXPECT_EQ(host().Char(kTop + 5, column), ' ');
        EXPECT_EQ(host().Attr(kTop + 5, column), kFrameAttr) << "column " << column;
    }
    // The grid has six weeks of seven days, 42 slots. February 1999 fills slots 1 to 28, so slots
    // 29 to 41 must be blank, the whole sixth row among them.
    for (int slot = c.firstWeekday + c.days; slot < 42; ++slot) {
        const int row = kTop + 5 + slot / 7;
        const int column = kLeft + 1 + 3 * (slot % 7);
        EXPECT_EQ(host().Text(row, column, 3), "   ") << "slot " << slot;
        EXPECT_EQ(host().Attr(row, column + 1), kFrameAttr) << "slot " << slot;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Months, CalendarMonthTest,
    ::testing::Values(MonthCase{"January2000", 1, 2000, 6, 31, 31},
                      MonthCase{"February1996", 2, 1996, 4, 29, 29},
                      MonthCase{"February1999", 2, 1999, 1, 28, 1},
                      MonthCase{"February2000", 2, 2000, 2, 29, 15},
                      MonthCase{"March2000", 3, 2000, 3, 31, 15},
                      MonthCase{"September2000EndsOnSaturday", 9, 2000, 5, 30, 30},
                      MonthCase{"October2000StartsOnSunday", 10, 2000, 0, 31, 7},
                      MonthCase{"December1999", 12, 1999, 3, 31, 31},
                      MonthCase{"MarkOutsideMonth", 4, 2000, 6, 30, 31}),
    qw::test::CaseName{});

// Takes the weekday and length from std::chrono, so century rows need no hand-worked numbers. The
// name is kept as a pointer and has to outlive the case, as a literal does.
MonthCase CivilCase(const char* name, int month, int year) {
    const CivilMonth civil = Civil(month, year);
    return {name, month, year, civil.firstWeekday, civil.days, 1};
}

// February and March around the century years: 1900 and 2100 have no 29 February, 2000
// has; the weekdays after them are the civil calendar's.
INSTANTIATE_TEST_SUITE_P(
    CenturyYears, CalendarMonthTest,
    ::testing::Values(CivilCase("February1899", 2, 1899), CivilCase("February1900", 2, 1900),
                      CivilCase("March1900", 3, 1900), CivilCase("February1901", 2, 1901),
                      CivilCase("February1999", 2, 1999), CivilCase("February2000", 2, 2000),
                      CivilCase("March2000", 3, 2000), CivilCase("February2001", 2, 2001),
                      CivilCase("February2099", 2, 2099), CivilCase("February2100", 2, 2100),
                      CivilCase("March2100", 3, 2100), CivilCase("February2101", 2, 2101),
                      CivilCase("February1800", 2, 1800), CivilCase("March1800", 3, 1800),
                      CivilCase("February2200", 2, 2200), CivilCase("March2200", 3, 2200)),
    qw::test::CaseName{});

TEST_F(CalendarTest, FrameTitleAndHeader) {
    Open(3, 15, 2000);
    // The frame pieces in the order of their use below: top left corner, horizontal line, top
    // right corner, vertical line, left and right joints of the dividing rows, bottom left and
    // bottom right corners.
    const std::string c = "\xC9\xCD\xBB\xBA\xCC\xB9\xC8\xBC";
    // One edge, 22 cells of filling and the other edge make the 24 columns of the window.
    auto frame = [](char a, char fill, char b) { return a + std::string(22, fill) + b; };
    const std::string expected[12] = {
        frame(c[0], c[1], c[2]), frame(c[3], ' ', c[3]),  frame(c[4], c[1], c[5]),
        frame(c[3], ' ', c[3]),  frame(c[4], c[1], c[5]), frame(c[3], ' ', c[3]),
        frame(c[3], ' ', c[3]),  frame(c[3], ' ', c[3]),  frame(c[3], ' ', c[3]),
        frame(c[3], ' ', c[3]),  frame(c[3], ' ', c[3]),  frame(c[6], c[1], c[7])};
    // Just these four rows are frame from edge to edge and can be compared whole. The others hold
    // the title, the weekday names or the days, so the next loop looks only at their edges.
    for (int i : {0, 2, 4, 11}) {
        EXPECT_EQ(host().Text(kTop + i, kLeft, 24), expected[i]) << "row " << kTop + i;
        for (int k = 0; k < 24; ++k) EXPECT_EQ(host().Attr(kTop + i, kLeft + k), kFrameAttr);
    }
    for (int i : {1, 3, 5, 6, 7, 8, 9, 10}) {
        EXPECT_EQ(host().Char(kTop + i, kLeft), 0xBA) << "row " << kTop + i;
        EXPECT_EQ(host().Char(kTop + i, kLeft + 23), 0xBA) << "row " << kTop + i;
        EXPECT_EQ(host().Attr(kTop + i, kLeft + 23), kFrameAttr);
    }
    EXPECT_EQ(host().Text(kTop + 1, kLeft + 1, 2), "  ");
    EXPECT_EQ(Title(), " March      2000    ");
    for (int k = 3; k <= 22; ++k) EXPECT_EQ(host().Attr(kTop + 1, kLeft + k), kTextAttr);
    EXPECT_EQ(host().Text(kTop + 3, kLeft + 1, 21), " Su Mo Tu We Th Fr Sa");
    EXPECT_EQ(host().Attr(kTop + 3, kLeft + 1), kTextAttr);
    // Seven names of three columns take 21 of the 22 inner columns. The one left over at the right
    // keeps the frame's colour.
    EXPECT_EQ(host().Attr(kTop + 3, kLeft + 22), kFrameAttr);
}

struct TitleCase {
    int month, year;
    std::string title;
};
void PrintTo(const TitleCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class CalendarTitleTest : public CalendarTest, public ::testing::WithParamInterface<TitleCase> {};

// Months outside 1-12 count on from January of the year given.
TEST_P(CalendarTitleTest, NameAndYear) {
    // Month 25 of 2000 is 24 months after January 2000, hence January 2002; month 0 is one month
    // before it, December 1999; and -11 is twelve months before it, January 1999.
    Open(GetParam().month, 1, GetParam().year);
    EXPECT_EQ(Title(), GetParam().title);
    // Matters most for the year 12345, whose fifth digit has to use up one of the blanks behind
    // the year and not push the edge outwards.
    EXPECT_EQ(host().Char(kTop + 1, kLeft + 23), 0xBA) << "the title stays inside the frame";
}

INSTANTIATE_TEST_SUITE_P(Titles, CalendarTitleTest,
                         ::testing::Values(TitleCase{9, 2000, " September  2000    "},
                                           TitleCase{5, 1999, " May        1999    "},
                                           TitleCase{13, 1999, " January    2000    "},
                                           TitleCase{0, 2000, " December   1999    "},
                                           TitleCase{-11, 2000, " January    1999    "},
                                           TitleCase{25, 2000, " January    2002    "},
                                           TitleCase{1, 12345, " January    12345   "}),
                         qw::test::CaseName{});

TEST_F(CalendarTest, MarkedDayInExchangedColours) {
    struct Case {
        int textAttr, todayAttr;
    };
    // For 0x9E the text colour 14 and the background 1 change places: 14 without its top bit is 6,
    // giving 0x61. The blink bit of the old attribute is not carried over.
    for (const Case c : {Case{14, 96}, Case{15, 112}, Case{0x9E, 0x61}}) {
        Open(3, 1, 2000, 2, c.textAttr);
        const DayCell cell = CellOf(3, 1);
        EXPECT_EQ(host().Attr(cell.row, cell.column), c.textAttr);
        EXPECT_EQ(host().Attr(cell.row, cell.column + 1), c.todayAttr) << c.textAttr;
        EXPECT_EQ(host().Attr(cell.row, cell.column + 2), c.todayAttr) << c.textAttr;
        Close();
    }
}

// The cursor is moved and shown again before each call. The two positions differ, so the second
// check cannot pass on a position kept from the first call, and a hidden cursor must be the work
// of the call just made.
TEST_F(CalendarTest, CursorComesBackHiddenAfterEachCall) {
    Locate(17, 9);
    ShowCursor();
    Open(12, 31, 1999);
    EXPECT_EQ(host().CursorRow(), 17);
    EXPECT_EQ(host().CursorColumn(), 9);
    EXPECT_FALSE(host().CursorVisible());
    Locate(20, 4);
    ShowCursor();
    Close();
    EXPECT_EQ(host().CursorRow(), 20);
    EXPECT_EQ(host().CursorColumn(), 4);
    EXPECT_FALSE(host().CursorVisible());
}

TEST_F(CalendarTest, CloseGivesBackEveryCell) {
    Open(1, 1, 2000);
    Close();
    test::ExpectSameScreen(before_, test::TakeSnapshot(host()));
}

// The second window covers rows 10 to 21 and columns 30 to 53 and so overlaps the first at columns
// 52 and 53. If the second call saved the screen with the first window still on it, the single
// Close would bring that window back.
TEST_F(CalendarTest, SecondOpenStillGivesBackTheFirstScreen) {
    Open(1, 1, 2000);
    CALENDAR(2, 1, 2000, 10, 30, kFrameAttr, kTextAttr, 1);
    Close();
    test::ExpectSameScreen(before_, test::TakeSnapshot(host()));
}

TEST_F(CalendarTest, CloseWithoutOpenLeavesScreen) {
    Close();
    test::ExpectSameScreen(before_, test::TakeSnapshot(host()));
}

TEST_F(CalendarTest, WindowOffTheScreenIsNotDrawn) {
    // Top 0 lies above the first row, and a window from row 15 would end on row 26 of a 25-row
    // screen.
    for (int top : {0, 15}) {
        CALENDAR(3, 1, 2000, top, kLeft, kFrameAttr, kTextAttr, 1);
        test::ExpectSameScreen(before_, test::TakeSnapshot(host()));
        Close();
    }
    // From column 58 the 24 columns would reach column 81, one past the edge.
    CALENDAR(3, 1, 2000, kTop, 58, kFrameAttr, kTextAttr, 1);
    test::ExpectSameScreen(before_, test::TakeSnapshot(host()));
}

}  // namespace
}  // namespace qw::test
