/*
 * Checks the two conversions behind a numeric field: FormatPicture writes a double into a "#"
 * picture, and ReadNumeral turns the text of a field back into a double. Both run from tables, one
 * parameterized body for each function, so a new rule is covered by adding a row. The formatter's
 * rows compare the whole string, leading blanks included, and the reader's rows compare doubles
 * without a tolerance.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "CALC/number_field.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

// The count must not be negative: the cast would turn -1 into the largest size_t, and the string
// constructor would throw.
std::string Blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

// The expected text is an owned std::string because the tables build it by concatenation, while
// the picture only points to one of the constants below.
struct PictureCase {
    double value;
    const char* picture;
    std::string expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// PictureCase. Without it, a failing case would be reported as the raw bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, FormatsTheValue) {
    const PictureCase& c = GetParam();
    EXPECT_EQ(FormatPicture(c.value, c.picture), c.expected) << c.value << " in " << c.picture;
}

// Ten digit positions, the point and two decimals make 13 characters, so 0.5 comes out as nine
// blanks and "0.50".
constexpr const char* kEntry = "##########.##";
// One position more than kEntry: 99899998208 fills it exactly, and 1e11 is the first power of ten
// that overflows it.
constexpr const char* kTotal = "###########.##";
// The number part equals kTotal. The blank and the star are literal text, expected after the
// number even when it overflows.
constexpr const char* kTape = "###########.## *";

// Halves round away from zero on the decimal value as written: 1.005 and 2.675 are stored
// just below the half, and still round up.
INSTANTIATE_TEST_SUITE_P(Rounding, PictureTest,
                         ::testing::Values(PictureCase{0, kEntry, Blanks(9) + "0.00"},
                                           PictureCase{0.5, kEntry, Blanks(9) + "0.50"},
                                           PictureCase{12, kEntry, Blanks(8) + "12.00"},
                                           PictureCase{0.005, kEntry, Blanks(9) + "0.01"},
                                           PictureCase{1.005, kEntry, Blanks(9) + "1.01"},
                                           PictureCase{2.675, kEntry, Blanks(9) + "2.68"},
                                           PictureCase{0.125, kEntry, Blanks(9) + "0.13"},
                                           PictureCase{0.0049999, kEntry, Blanks(9) + "0.00"},
                                           PictureCase{123.454, kEntry, Blanks(7) + "123.45"},
                                           PictureCase{99.995, kEntry, Blanks(7) + "100.00"},
                                           PictureCase{1e-300, kEntry, Blanks(9) + "0.00"},
                                           PictureCase{-2.675, kEntry, Blanks(8) + "-2.68"},
                                           PictureCase{-0.005, kEntry, Blanks(8) + "-0.01"},
                                           PictureCase{-0.004, kEntry, Blanks(9) + "0.00"},
                                           PictureCase{-0.0, kEntry, Blanks(9) + "0.00"}),
                         qw::test::CaseName{});

// The sign takes a digit position; a value that needs more positions comes after a "%"
// with all its digits.
INSTANTIATE_TEST_SUITE_P(Width, PictureTest,
                         ::testing::Values(PictureCase{9999999999.99, kEntry, "9999999999.99"},
                                           PictureCase{9999999999.995, kEntry, "%10000000000.00"},
                                           PictureCase{1e10, kEntry, "%10000000000.00"},
                                           PictureCase{-999999999, kEntry, "-999999999.00"},
                                           PictureCase{-9999999999, kEntry, "%-9999999999.00"},
                                           PictureCase{17, kTotal, Blanks(9) + "17.00"},
                                           PictureCase{99899998208, kTotal, "99899998208.00"},
                                           PictureCase{1e11, kTotal, "%100000000000.00"},
                                           PictureCase{17, kTape, Blanks(9) + "17.00 *"},
                                           PictureCase{-5.5, kTape, Blanks(9) + "-5.50 *"},
                                           PictureCase{1e11, kTape, "%100000000000.00 *"}),
                         qw::test::CaseName{});

// Values without digits take the overflow form with the infinity sign or a question mark.
INSTANTIATE_TEST_SUITE_P(
    NonFinite, PictureTest,
    ::testing::Values(PictureCase{std::numeric_limits<double>::infinity(), kTotal, "%\xEC"},
                      PictureCase{-std::numeric_limits<double>::infinity(), kTape, "%-\xEC *"},
                      PictureCase{std::numeric_limits<double>::quiet_NaN(), kTotal, "%?"}),
    qw::test::CaseName{});

struct NumeralCase {
    const char* text;
    double value;
};
void PrintTo(const NumeralCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

// 400 nines lie far above the largest double, about 1.8e308, and the expected result is 0 instead
// of infinity. The table keeps only the c_str() pointer, so this has to be a lasting object; a
// temporary string would leave that pointer dangling.
const std::string kBeyondRange(400, '9');

class NumeralTest : public ::testing::TestWithParam<NumeralCase> {};

// The comparison is exact, so "10000000000.1" has to give the very double that the compiler makes
// of the same literal.
TEST_P(NumeralTest, ReadsTheField) {
    EXPECT_EQ(ReadNumeral(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Blanks are skipped wherever they stand, so "1 3" reads as 13 and "  1 . 5" as 1.5. Reading ends
// at a second point or a letter: "1.2.3" gives 1.2 and "12x3" gives 12. A lone point has no digits
// and counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, NumeralTest,
    ::testing::Values(NumeralCase{"12           ", 12}, NumeralCase{"             ", 0},
                      NumeralCase{"", 0}, NumeralCase{"1 3          ", 13},
                      NumeralCase{"  1 . 5      ", 1.5}, NumeralCase{"1.2.3        ", 1.2},
                      NumeralCase{".            ", 0}, NumeralCase{".5           ", 0.5},
                      NumeralCase{"5.           ", 5}, NumeralCase{"0000000000012", 12},
                      NumeralCase{"10000000000  ", 1e10},
                      NumeralCase{"10000000000.1", 10000000000.1}, NumeralCase{"12x3         ", 12},
                      NumeralCase{kBeyondRange.c_str(), 0}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
