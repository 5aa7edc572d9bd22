// Delays in terminfo strings: dropped where the terminal needs none, made as pad characters
// or pauses where it does, and never left as text; the vt100-class descriptions end up with
// none of their "$<N>" in any string the writer sends.
#include "pc/terminal/internal/padding.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "pc/terminal/internal/terminal_strings.hpp"
#include "tests/support/named_cases.hpp"

// Last: its capability names are macros.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace qw::pc {
namespace {

// One delay string and the rule it is made under. The texts hold escape sequences and the results
// can hold NULs, so both are std::string and a comparison covers the full length, not just what
// precedes the first NUL.
struct PaddingCase {
    const char* name;
    std::string text;
    PaddingRule rule;
    std::string made;
};

// Prints the name alone, so a failing case does not send its control bytes to the log.
void PrintTo(const PaddingCase& c, std::ostream* os) {
    *os << c.name;
}

const PaddingRule kPacedLine{true, 0, false, '\0', 38400};  // xon, as the vt100 entries
// The padding baud equals the line's own speed, the lowest at which a plain delay is still made:
// "$<5>" is 5 x 0.96 = 4.8 characters and comes out as 5 NULs.
const PaddingRule kSlowLine{false, 9600, false, '\0', 9600};
// A padding baud of 0 drops plain delays, but mandatory ones (with "/") are still made: 10 ms is
// 9.6 characters, so ten x's.
const PaddingRule kPadWithX{false, 0, false, 'x', 9600};
// With no pad character to send, a mandatory delay becomes kPauseMark, the milliseconds and ";",
// as in "100;".
const PaddingRule kNoPadChar{false, 0, true, '\0', 9600};

class Padding : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(Padding, MadeAsTheRuleSays) {
    const PaddingCase& c = GetParam();
    EXPECT_EQ(ApplyPadding(c.text, c.rule), c.made);
}

// The "/" cases show that xon drops only plain delays: 100 ms at 38400 baud is still 384 NULs. An
// enormous number is held to one second, 960 characters at 9600 baud, and text that does not parse
// as a delay passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Strings, Padding,
    ::testing::Values(
        PaddingCase{"NoDelay", "\x1b[H", kSlowLine, "\x1b[H"},
        PaddingCase{"PlainOnAPacedLine", "\x1b[H\x1b[J$<50>", kPacedLine, "\x1b[H\x1b[J"},
        PaddingCase{"PlainWithoutPaddingBaud", "\x1b[K$<3>", kPadWithX, "\x1b[K"},
        PaddingCase{"PlainBelowThePaddingBaud", "\x1b[K$<3>",
                    PaddingRule{false, 19200, false, '\0', 9600}, "\x1b[K"},
        // 9600 baud is 0.96 characters a millisecond.
        PaddingCase{"PlainAtThePaddingBaud", "\x1b[K$<5>", kSlowLine,
                    "\x1b[K" + std::string(5, '\0')},
        PaddingCase{"MandatoryOnAPacedLine", "\x1b[?5h$<100/>\x1b[?5l", kPacedLine,
                    "\x1b[?5h" + std::string(384, '\0') + "\x1b[?5l"},
        PaddingCase{"MandatoryWithThePadCharacter", "a$<10/>b", kPadWithX,
                    "a" + std::string(10, 'x') + "b"},
        PaddingCase{"MandatoryByTime", "a$<100/>b", kNoPadChar,
                    std::string("a") + kPauseMark + "100;b"},
        PaddingCase{"MandatoryOnALineOfUnknownSpeed", "a$<2.5*/>b",
                    PaddingRule{true, 0, false, '\0', 0}, std::string("a") + kPauseMark + "3;b"},
        PaddingCase{"NoLongerThanASecond", "a$<99999999999999999999/>b", kPadWithX,
                    "a" + std::string(960, 'x') + "b"},
        PaddingCase{"ProportionalAndDecimal", "a$<1.5*>b", kPacedLine, "ab"},
        PaddingCase{"NotADelay", "$<x>$<>$<5 $", kSlowLine, "$<x>$<>$<5 $"},
        PaddingCase{"SeveralDelays", "\x1b[m$<2>\x0f$<3>", kPacedLine, "\x1b[m\x0f"}),
    qw::test::CaseName{});

TEST(Padding, ThePauseMarkIsUsedOnlyWhereDelaysGoByTime) {
    EXPECT_FALSE(PausesByTime(kPadWithX));
    EXPECT_TRUE(PausesByTime(kNoPadChar));
    // At speed 0 no number of characters can be worked out, so time is used even though there is a
    // pad character.
    EXPECT_TRUE(PausesByTime(PaddingRule{false, 0, false, 'x', 0}));
}

class DescribedDelays : public ::testing::TestWithParam<const char*> {};

// The vt100-class entries carry "$<2>" to "$<50>" in strings the writer sends, and xon.
TEST_P(DescribedDelays, NoneIsLeftInTheStrings) {
    int error = 0;
    // Given an error pointer, setupterm returns ERR for an unknown name instead of ending the
    // process. It also selects the entry that the calls below read.
    ASSERT_EQ(setupterm(GetParam(), STDOUT_FILENO, &error), OK);
    bool delays = false;
    for (const char* name : {"cup", "clear", "el", "sgr0", "smacs", "rmacs"}) {
        const char* raw = tigetstr(name);
        // tigetstr gives null for an absent string and -1 for a name that is no string capability;
        // neither may reach std::string.
        delays = delays || (raw != nullptr && raw != reinterpret_cast<char*>(-1) &&
                            std::string(raw).find("$<") != std::string::npos);
    }
    // Without a delay in the raw entry, the searches below would pass without proving anything.
    ASSERT_TRUE(delays) << "the entry has delays to make";
    const TerminalStrings s = LoadTerminalStrings();
    for (const std::string* text :
         {&s.home, &s.cr, &s.cuf1, &s.cub1, &s.cud1, &s.cuu1, &s.sgr0, &s.bold, &s.blink, &s.smul,
          &s.rev, &s.smacs, &s.rmacs, &s.enacs, &s.civis, &s.cnorm, &s.clear, &s.el, &s.bel})
        EXPECT_EQ(text->find("$<"), std::string::npos) << *text;
    // Parameters count from 0 and the sequence from 1, so 4, 9 becomes 5;10.
    EXPECT_EQ(WithParameters(s.cup, 4, 9), "\x1b[5;10H");
    EXPECT_EQ(s.el, "\x1b[K");
    EXPECT_EQ(s.clear, "\x1b[H\x1b[J");
    del_curterm(cur_term);
}

// Each name must be in the terminfo database of the machine running the test.
INSTANTIATE_TEST_SUITE_P(Vt100Class, DescribedDelays, ::testing::Values("vt100", "vt102", "vt220"),
                         qw::test::CaseName{});

}  // namespace
}  // namespace qw::pc
