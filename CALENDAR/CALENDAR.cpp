#include "CALENDAR/CALENDAR.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "console/per_run.hpp"
#include "console/screen.hpp"
#include "console/windows.hpp"

namespace qw {
namespace {

constexpr int kWindowRows = 12;
constexpr int kWindowColumns = 24;
constexpr int kTitleWidth = 20;  // columns left + 3 .. left + 22, inside the frame
constexpr int kNameWidth = 10;
constexpr int kCellWidth = 3;  // a blank and two digits
constexpr const char* kWeekdayHeader = " Su Mo Tu We Th Fr Sa";

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The cells under the window, kept from a show to the call that takes the window away.
struct SavedWindow {
    bool saved = false;
    int top = 0;
    int left = 0;
    CellBuffer cells;
};

SavedWindow& Saved() {
    return PerRun<SavedWindow>();
}

struct MonthOfYear {
    int month;
    int year;
};

// A month outside 1-12 counts on from January of the year given (13 is January of the next
// year, 0 December of the year before), so the name list is never read outside its bounds.
MonthOfYear Normalised(int month, int year) {
    const std::int64_t fromJanuary = std::int64_t{month} - 1;
    std::int64_t yearsOver = fromJanuary / 12;
    if (fromJanuary % 12 < 0) --yearsOver;
    return {static_cast<int>(fromJanuary - 12 * yearsOver + 1),
            static_cast<int>(std::int64_t{year} + yearsOver)};
}

std::string Frame(int first, int fill, int last) {
    return static_cast<char>(first) + std::string(kWindowColumns - 2, static_cast<char>(fill)) +
           static_cast<char>(last);
}

// Top to bottom: the title, the weekday header and the six week rows between separators.
const std::array<std::string, kWindowRows>& FrameLines() {
    static const std::array<std::string, kWindowRows> lines = [] {
        const std::string top = Frame(0xC9, 0xCD, 0xBB);
        const std::string blank = Frame(0xBA, ' ', 0xBA);
        const std::string divider = Frame(0xCC, 0xCD, 0xB9);
        const std::string bottom = Frame(0xC8, 0xCD, 0xBC);
        return std::array<std::string, kWindowRows>{top,   blank, divider, blank, divider, blank,
                                                    blank, blank, blank,   blank, blank,   bottom};
    }();
    return lines;
}

// A number with a leading blank where a sign would stand.
std::string SignedNumber(int value) {
    const std::string digits = std::to_string(value);
    return value < 0 ? digits : " " + digits;
}

std::string Title(const MonthOfYear& date) {
    std::string name = kMonthNames[static_cast<std::size_t>(date.month - 1)];
    name.resize(kNameWidth, ' ');
    std::string title = " " + name + SignedNumber(date.year) + "    ";
    title.resize(kTitleWidth, ' ');  // a year of five digits must not cover the frame
    return title;
}

std::string DayDigits(int day) {
    std::string digits = std::to_string(day);
    if (day < 10) digits.insert(digits.begin(), ' ');
    return digits;
}

int TodayAttribute(int textAttr) {
    return ((textAttr & 0x70) / 16 + (textAttr & 0x0F) * 16) & 0x7F;
}

void Write(const std::string& text, int attribute) {
    PrintColouredPageZero(text, attribute);
}

bool WindowFits(int top, int left) {
    int mode = 0, page = 0, pageBytes = 0, rows = 0, columns = 0;
    GetVideoState(mode, page, pageBytes, rows, columns);
    return top >= 1 && left >= 1 && top + kWindowRows - 1 <= rows &&
           left + kWindowColumns - 1 <= columns;
}

// v counts weekdays 1 Monday .. 6 Saturday, 7 Sunday; a multiple of 7 ends a week row.
int FirstWeekday(const MonthOfYear& date) {
    int v = DayNumber(date.month, date.year) % 7;
    if (v < 0) v += 7;
    return v + 1;
}

// The cell of day d's blank, the two digits after it.
struct DayCell {
    int row;
    int column;
};
DayCell CellOfDay(const MonthOfYear& date, int d, int top, int left) {
    int v = FirstWeekday(date);
    int row = top + 5;
    int column = left + 1 + (v != 7 ? kCellWidth * v : 0);
    for (int before = 1; before < d; ++before) {
        column += kCellWidth;
        if (++v % 7 == 0) {
            ++row;
            column = left + 1;
        }
    }
    return {row, column};
}

void DrawWeeks(const MonthOfYear& date, int day, int top, int left, int frameAttr, int textAttr) {
    const int v = FirstWeekday(date);
    Locate(top + 5, left + 1);
    if (v != 7) Write(std::string(static_cast<std::size_t>(kCellWidth * v), ' '), frameAttr);
    const int days = DayNumber(date.month + 1, date.year) - DayNumber(date.month, date.year);
    const int todayAttr = TodayAttribute(textAttr);
    for (int d = 1; d <= days; ++d) {
        const DayCell cell = CellOfDay(date, d, top, left);
        Locate(cell.row, cell.column);
        Write(" ", textAttr);
        Locate(cell.row, cell.column + 1);
        Write(DayDigits(d), d == day ? todayAttr : textAttr);
    }
}

void ShowWindow(int month, int day, int year, int top, int left, int frameAttr, int textAttr) {
    if (!WindowFits(top, left)) return;
    SavedWindow& saved = Saved();
    saved = {true, top, left, {}};
    SaveRegionPageZero(top, left, top + kWindowRows - 1, left + kWindowColumns - 1, saved.cells);

    const auto& lines = FrameLines();
    for (int i = 0; i < kWindowRows; ++i) {
        Locate(top + i, left);
        Write(lines[static_cast<std::size_t>(i)], frameAttr);
    }
    const MonthOfYear date = Normalised(month, year);
    HideCursor();
    Locate(top + 1, left + 3);
    Write(Title(date), textAttr);
    Locate(top + 3, left + 1);
    Write(kWeekdayHeader, textAttr);
    DrawWeeks(date, day, top, left, frameAttr, textAttr);
}

// Gives the cells back where they were saved, whatever rectangle the caller passes now.
void RemoveWindow() {
    SavedWindow& saved = Saved();
    if (!saved.saved) return;
    RestoreRegionPageZero(saved.top, saved.left, saved.top + kWindowRows - 1,
                          saved.left + kWindowColumns - 1, saved.cells);
    saved = SavedWindow{};
}

}  // namespace

void CalendarDayCell(int month, int day, int year, int top, int left, int& row, int& column) {
    const DayCell cell = CellOfDay(Normalised(month, year), day, top, left);
    row = cell.row;
    column = cell.column + 1;
}

void CALENDAR(int month, int day, int year, int top, int left, int frameAttr, int textAttr,
              int show) {
    const int cursorRow = CursorRow();
    const int cursorColumn = CursorColumn();
    // A second show before the window is taken away would lose the cells saved first.
    RemoveWindow();
    if (show != 0) ShowWindow(month, day, year, top, left, frameAttr, textAttr);
    Locate(cursorRow, cursorColumn);
    HideCursor();
}

}  // namespace qw
