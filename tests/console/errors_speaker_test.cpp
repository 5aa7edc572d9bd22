/*
 * Tests that runtime errors carry the right number, raised directly or translated from errno, and
 * that sounds reach the headless host.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "console/errors.hpp"
#include "console/speaker.hpp"
#include "tests/support/headless_fixture.hpp"

namespace qw::test {
namespace {

TEST(ErrorsTest, RaiseErrorCarriesTheNumber) {
    try {
        RaiseError(err::PathNotFound);
        FAIL() << "no exception";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number, 76);
    }
}

TEST(ErrorsTest, SystemFailuresMapByMeaning) {
    struct Case {
        int errnoValue, number;
    };
    // Several causes share one number: EACCES and EPERM both give 70, ENOSPC and EDQUOT both give
    // 61.
    for (const Case c :
         {Case{ENOENT, 53}, Case{ENOTDIR, 76}, Case{EACCES, 70}, Case{EPERM, 70}, Case{EROFS, 75},
          Case{EISDIR, 75}, Case{ENOSPC, 61}, Case{EDQUOT, 61}, Case{EEXIST, 58}, Case{EIO, 57},
          Case{ENAMETOOLONG, 64}, Case{ENOMEM, 7}, Case{EMFILE, 52}, Case{ENFILE, 52},
          Case{ETIMEDOUT, 24}, Case{ENXIO, 25}, Case{ENODEV, 25}, Case{EPIPE, 57}}) {
        EXPECT_EQ(ErrorNumberFromErrno(c.errnoValue), c.number) << c.errnoValue;
    }
}

class SpeakerTest : public test::HeadlessTest {};

TEST_F(SpeakerTest, BeepsAndTunesReachTheHostAndTunesTakeTheirTime) {
    Beep();
    Beep();
    EXPECT_EQ(host().Beeps(), 2);
    const double start = host().Now();
    PlayTune("L16N40N36");
    EXPECT_EQ(host().Tunes(), std::vector<std::string>{"L16N40N36"});
    // At the default tempo of 120 quarter notes a minute a quarter lasts 0.5 seconds and a
    // sixteenth 0.125, so the two notes take 0.25.
    EXPECT_NEAR(host().Now() - start, 0.25, 1e-9);
}

}  // namespace
}  // namespace qw::test
