// The pop-up month calendar.
#pragma once

namespace qw {

// show != 0: save the screen under the window and draw the month with day marked;
// show == 0: give back the screen saved by the previous call.
void CALENDAR(int month, int day, int year, int top, int left, int frameAttr, int textAttr,
              int show);

// Where the window CALENDAR shows at (top, left) puts the first digit of the day: the
// place a screen reader should read while it shows.
void CalendarDayCell(int month, int day, int year, int top, int left, int& row, int& column);

// Serial number of the first day of month m (1-13) of year y.
int DayNumber(int month, int year);

}  // namespace qw
