// The pop-ups of the hot keys take their colours from the adapter alone (not from "/B"),
// the help box from the scheme; the calculator runs with NumLock on.
#include <ostream>

#include "pc/machine/keys.hpp"
#include "tests/support/headless_program.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

namespace keys = pc::keys;

struct PopUpCase {
    int adapter;
    std::string commandLine;
    int calculatorAttr;  // foreground + 16 x background
    int calendarFrameAttr;
    int helpFrameAttr;
    int helpTextAttr;
};

// Shown in the test list instead of the bytes of the case.
void PrintTo(const PopUpCase& c, std::ostream* os) {
    *os << "adapter " << c.adapter << " \"" << c.commandLine << '"';
}

class PopUpColours : public ProgramTest, public ::testing::WithParamInterface<PopUpCase> {};

TEST_P(PopUpColours, FollowTheAdapterCode) {
    const PopUpCase& c = GetParam();
    options.adapterCode = c.adapter;
    options.commandLine = c.commandLine;
    Start();
    Screen calculator, calendar, help;
    bool numLockInCalculator = false, numLockAfter = true;
    PassStartUp();
    host->Key(keys::F(3));
    Snap(calculator);
    host->Then([&](pc::Machine& machine) {
        numLockInCalculator = machine.bios.Peek(pc::BiosDataArea::kKeyboardFlags) & 0x20;
    });
    host->Key(keys::Esc);
    host->Then([&](pc::Machine& machine) {
        numLockAfter = machine.bios.Peek(pc::BiosDataArea::kKeyboardFlags) & 0x20;
    });
    host->Key(keys::F(5));
    Snap(calendar);
    host->Key(keys::Space).Key(keys::F(1));
    Snap(help);
    host->Key(keys::Space).Key(keys::F(10));
    EXPECT_EQ(Run(), 0);

    EXPECT_EQ(calculator.Attr(4, 55), c.calculatorAttr);
    EXPECT_EQ(calculator.Attr(21, 76), c.calculatorAttr);
    EXPECT_TRUE(numLockInCalculator);
    EXPECT_FALSE(numLockAfter);
    EXPECT_EQ(calendar.Attr(3, 52), c.calendarFrameAttr);
    EXPECT_EQ(calendar.Attr(14, 75), c.calendarFrameAttr);
    EXPECT_EQ(help.rows[3][5], '\xC9');
    EXPECT_EQ(help.Attr(3, 6), c.helpFrameAttr);
    EXPECT_EQ(help.Attr(4, 8), c.helpTextAttr);
    EXPECT_TRUE(TextAt(help, 4, 8, "This program is a front end to the Novell Advanced Netware"));
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, PopUpColours,
    ::testing::Values(PopUpCase{7, "", 27, 1, 49, 48}, PopUpCase{7, "/B", 27, 1, 112, 112},
                      PopUpCase{10, "", 27, 1, 112, 112}, PopUpCase{6, "", 15, 2, 49, 48},
                      PopUpCase{11, "", 15, 2, 49, 48}, PopUpCase{1, "", 15, 2, 112, 112}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
