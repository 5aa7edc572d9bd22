// A pop-up keeps the cells under it from the call that puts it up to the one that takes it
// away, for one run of the program: left up when a run ends, it gives nothing back onto the
// next run's screen.
#include <gtest/gtest.h>

#include <functional>

#include "CALENDAR/CALENDAR.hpp"
#include "MSGBOX/MSGBOX.hpp"
#include "console/colour_scheme.hpp"
#include "console/screen.hpp"
#include "tests/support/headless_fixture.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/screen_snapshot.hpp"

namespace qw::test {
namespace {

struct LeftUpCase {
    const char* name;
    std::function<void()> putUp;
    std::function<void()> takeAway;
};
void PrintTo(const LeftUpCase& c, std::ostream* os) {
    *os << c.name;
}

const ColourScheme kScheme{};

class PopUpLeftUpTest : public test::HeadlessTest,
                        public ::testing::WithParamInterface<LeftUpCase> {};

TEST_P(PopUpLeftUpTest, GivesNothingBackOntoTheNextRunsScreen) {
    test::FillScreenWithPattern(machine());
    const test::ScreenSnapshot pattern = test::TakeSnapshot(host());
    GetParam().putUp();
    const test::ScreenSnapshot shown = test::TakeSnapshot(host());
    ASSERT_NE(shown.chars, pattern.chars) << "the pop-up is up";

    Reinstall();  // the next run, on a new machine
    PrintAt("the next run's own screen", 1, 1, 0x1E);
    const test::ScreenSnapshot fresh = test::TakeSnapshot(host());
    ASSERT_NE(fresh.chars, pattern.chars);
    GetParam().takeAway();
    test::ExpectSameScreen(fresh, test::TakeSnapshot(host()));
}

INSTANTIATE_TEST_SUITE_P(
    PopUps, PopUpLeftUpTest,
    ::testing::Values(LeftUpCase{"MessageBox",
                                 [] {
                                     Locate(5, 40);
                                     MSGBOX("left up when the run ends", 30, kScheme);
                                 },
                                 [] { MSGBOX("", 0, kScheme); }},
                      LeftUpCase{"Calendar", [] { CALENDAR(3, 15, 2000, 4, 20, 0x1F, 0x1E, 1); },
                                 [] { CALENDAR(3, 15, 2000, 4, 20, 0x1F, 0x1E, 0); }}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
