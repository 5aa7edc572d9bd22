// The key sequences that terminals' own descriptions name must read as the same keys by
// their shape alone, so keys work even where the description is not loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include "decoder_test_support.hpp"
#include "platform/machine/keys.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "tests/support/named_cases.hpp"

// Last: it defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace qw::pc {
namespace {

using test::DecodeAll;

struct Capability {
    const char* name;
    Keystroke key;
};

// Terminfo names for keys, with the keystroke expected from the sequence alone. A trailing 5 marks
// Ctrl, as in kLFT5; kLFT and kRIT are the shifted arrows and are expected as plain Left and
// Right.
const Capability kCapabilities[] = {
    {"kf1", keys::F(1)},        {"kf2", keys::F(2)},       {"kf3", keys::F(3)},
    {"kf4", keys::F(4)},        {"kf5", keys::F(5)},       {"kf6", keys::F(6)},
    {"kf7", keys::F(7)},        {"kf8", keys::F(8)},       {"kf9", keys::F(9)},
    {"kf10", keys::F(10)},      {"kf11", keys::F11},       {"kf12", keys::F12},
    {"khome", keys::Home},      {"kend", keys::End},       {"kpp", keys::PgUp},
    {"knp", keys::PgDn},        {"kich1", keys::Ins},      {"kdch1", keys::Del},
    {"kcuu1", keys::Up},        {"kcud1", keys::Down},     {"kcub1", keys::Left},
    {"kcuf1", keys::Right},     {"kcbt", keys::ShiftTab},  {"kLFT5", keys::CtrlLeft},
    {"kRIT5", keys::CtrlRight}, {"kEND5", keys::CtrlEnd},  {"kNXT5", keys::CtrlPgDn},
    {"kHOM5", keys::CtrlHome},  {"kPRV5", keys::CtrlPgUp}, {"kLFT", keys::Left},
    {"kRIT", keys::Right},
};

class TerminfoAgreement : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminfoAgreement, DescribedSequencesDecodeByShape) {
    int result = 0;
    // Given a result pointer, setupterm returns an error for an unknown terminal instead of
    // printing a message and ending the program.
    if (setupterm(GetParam(), STDOUT_FILENO, &result) != OK)
        GTEST_SKIP() << GetParam() << " is not in this machine's terminfo";
    int checked = 0;
    for (const auto& capability : kCapabilities) {
        const char* value = tigetstr(capability.name);
        // tigetstr gives null for a capability the description lacks and -1 for a name that is not
        // a string capability; neither has bytes to decode.
        if (value == nullptr || value == reinterpret_cast<char*>(-1)) continue;
        SCOPED_TRACE(std::string(capability.name) + " = " + ::testing::PrintToString(value));
        // The sequence must come out as exactly one event, so bytes left over as extra keys fail
        // too.
        EXPECT_EQ(DecodeAll(value), std::vector<InputEvent>{capability.key});
        ++checked;
    }
    // Frees the description setupterm loaded, as the next parameter loads its own.
    del_curterm(cur_term);
    // At least 12 of the 31 entries must have been compared, or a nearly empty description would
    // pass unnoticed.
    EXPECT_GE(checked, 12) << "the description names too few keys to say anything";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoAgreement,
                         ::testing::Values("xterm", "xterm-256color", "screen", "screen-256color",
                                           "tmux-256color", "linux", "rxvt", "rxvt-unicode",
                                           "vt220"),
                         qw::test::CaseName{});

}  // namespace
}  // namespace qw::pc
