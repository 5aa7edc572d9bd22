// The cursor's motions on xterm's description: the shortest of the relative steps, a carriage
// return, the column or row alone (hpa, vpa) and the absolute move, and only the absolute
// move from a place not known.
#include "pc/terminal/internal/cursor_motion.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "tests/support/named_cases.hpp"

// Last: its capability names are macros.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace qw::pc {
namespace {

struct MotionCase {
    const char* name;
    std::optional<Position> from;
    Position to;
    std::string bytes;
    bool withoutColumnAndRow = false;  // the description without hpa and vpa
};

void PrintTo(const MotionCase& c, std::ostream* out) {
    *out << c.name;
}

class Motions : public ::testing::TestWithParam<MotionCase> {};

TEST_P(Motions, TakeTheShortestForm) {
    int error = 0;
    ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &error), OK);
    TerminalStrings strings = LoadTerminalStrings();
    ASSERT_FALSE(strings.hpa.empty() || strings.vpa.empty());
    if (GetParam().withoutColumnAndRow) strings.hpa = strings.vpa = "";
    const CursorMotion motion(strings);
    EXPECT_EQ(motion.Move(GetParam().from, GetParam().to), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Xterm, Motions,
    ::testing::Values(
        MotionCase{"FarLeftOnTheRowIsTheColumn", Position{3, 40}, {3, 2}, "\x1b[3G"},
        MotionCase{"FarLeftWithoutItIsStepsBack", Position{3, 40}, {3, 2}, "\x1b[38D", true},
        MotionCase{"NearLeftIsStepsBack", Position{3, 8}, {3, 2}, "\x1b[6D"},
        MotionCase{"ToTheStartIsACarriageReturn", Position{3, 40}, {3, 0}, "\r"},
        MotionCase{"DownAndFarLeft", Position{10, 30}, {11, 2}, "\n\x1b[3G"},
        MotionCase{
            "FarDownKeepsTheStepsWhereTheRowIsNoShorter", Position{1, 5}, {20, 5}, "\x1b[19B"},
        MotionCase{"FarUpToATopRowIsTheRow", Position{20, 5}, {3, 5}, "\x1b[4d"},
        MotionCase{"UpThreeRows", Position{9, 5}, {6, 5}, "\x1b[3A"},
        MotionCase{"FromNowhereIsAbsolute", std::nullopt, {4, 9}, "\x1b[5;10H"},
        MotionCase{"FarOnBothIsAbsolute", Position{0, 0}, {20, 60}, "\x1b[21;61H"}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::pc
