/*
 * Runs ParseTune over a table of tunes and compares the steps it returns, each a frequency with
 * its sounding and silent time. The table covers notes by letter and by number, rests, lengths,
 * dots, tempo, octave shifts, articulation and input that is to be ignored.
 */
#include <gtest/gtest.h>

#include "pc/machine/machine.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::pc {
namespace {

struct ExpectedStep {
    double frequency;
    double onSeconds;
    double offSeconds;
};
// GoogleTest finds this overload by the argument's namespace and uses it to show the value in a
// failure message.
void PrintTo(const ExpectedStep& s, std::ostream* os) {
    qw::test::PrintCase(s, os);
}

struct TuneCase {
    const char* tune;
    std::vector<ExpectedStep> steps;
};
void PrintTo(const TuneCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

// At the default tempo a quarter note lasts 0.5 seconds and a sixteenth 0.125, of which a normal
// note sounds for seven eighths.
constexpr double kSixteenthOn = 0.125 * 7 / 8;
constexpr double kSixteenthOff = 0.125 / 8;

class ParseTuneTest : public ::testing::TestWithParam<TuneCase> {};

TEST_P(ParseTuneTest, GivesTheSteps) {
    const TuneCase& c = GetParam();
    const std::vector<ToneStep> steps = ParseTune(c.tune);
    // The loop indexes both lists by the same number, so a difference in length has to end the
    // test here.
    ASSERT_EQ(steps.size(), c.steps.size()) << c.tune;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The table gives frequencies to two decimals, hence the wider tolerance than for the
        // times.
        EXPECT_NEAR(steps[i].frequency, c.steps[i].frequency, 0.01) << c.tune << " step " << i;
        EXPECT_NEAR(steps[i].onSeconds, c.steps[i].onSeconds, 1e-9) << c.tune << " step " << i;
        EXPECT_NEAR(steps[i].offSeconds, c.steps[i].offSeconds, 1e-9) << c.tune << " step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Notation, ParseTuneTest,
    ::testing::Values(
        // the input box's refusal and the calculator's error signal
        TuneCase{"L16O3EC",
                 {{329.63, kSixteenthOn, kSixteenthOff}, {261.63, kSixteenthOn, kSixteenthOff}}},
        TuneCase{"L16N40N36",
                 {{311.13, kSixteenthOn, kSixteenthOff}, {246.94, kSixteenthOn, kSixteenthOff}}},
        TuneCase{"N37", {{261.63, 0.4375, 0.0625}}},  // a quarter of middle C by default
        TuneCase{"N0", {{0, 0, 0.5}}},                // a rest of the current length
        TuneCase{"P8", {{0, 0, 0.25}}},
        TuneCase{"T240C", {{523.25, 0.21875, 0.03125}}},  // faster tempo, default octave 4
        TuneCase{"O3C.", {{261.63, 0.65625, 0.09375}}},   // a dot: half as long again
        TuneCase{"O3C#D-E+",
                 {{277.18, 0.4375, 0.0625}, {277.18, 0.4375, 0.0625}, {349.23, 0.4375, 0.0625}}},
        TuneCase{"O3C8", {{261.63, 0.21875, 0.03125}}},  // a note's own length
        TuneCase{"O3>C<<C", {{261.63 * 2, 0.4375, 0.0625}, {261.63 / 2, 0.4375, 0.0625}}},
        TuneCase{"MLO3C MSC", {{261.63, 0.5, 0}, {261.63, 0.375, 0.125}}},
        TuneCase{"L99O9N85C", {{523.25, 0.4375, 0.0625}}},  // out of range: ignored
        TuneCase{"xyz 123 !", {}}, TuneCase{"", {}}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::pc
