#include <cstdint>

#include "CALENDAR/CALENDAR.hpp"

namespace qw {
namespace {

// Division rounding toward minus infinity, as the formula's floor needs for years before 1.
std::int64_t FloorDiv(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return quotient;
}

// The leap days that 365.25 days a year counts in century years not divisible by 400
// (1900, 2100 ...). Zero for every year from 1900 to 2099, so the months from March 1900
// to February 2100 keep the numbers the plain formula gives.
std::int64_t CenturyCorrection(std::int64_t yy) {
    return 15 - FloorDiv(yy, 100) + FloorDiv(yy, 400);
}

}  // namespace

// 365.25 days a year and 30.6 a month, in whole numbers: floor(1461 yy / 4) and
// floor(306 mm / 10) are exact where the decimal products would round.
int DayNumber(int month, int year) {
    const bool afterFebruary = month > 2;
    const std::int64_t mm = afterFebruary ? month + 1 : month + 13;
    const std::int64_t yy = afterFebruary ? year : std::int64_t{year} - 1;
    return static_cast<int>(FloorDiv(1461 * yy, 4) + CenturyCorrection(yy) - 693975 +
                            FloorDiv(306 * mm, 10));
}

}  // namespace qw
