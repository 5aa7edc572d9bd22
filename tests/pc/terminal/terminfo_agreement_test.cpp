// The key sequences that terminals' own descriptions name must read as the same keys by
// their shape alone, so keys work even where the description is not loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/machine/keys.hpp"
#include "pc/terminal/internal/terminfo_keys.hpp"
#include "pc/terminal/key_decoder.hpp"
#include "tests/pc/terminal/decoder_test_support.hpp"
#include "tests/support/named_cases.hpp"

// Last: it defines a macro for every capability name.
#include <curses.h>
#include <term.h>

namespace qw::pc {
namespace {

using test::DecodeAll;

// Every key the host takes from a description, and the shifted arrows, which it does not
// ask the description for but reads by their shape as the arrows.
std::vector<TerminfoKey> Capabilities() {
    std::vector<TerminfoKey> all(TerminfoKeys().begin(), TerminfoKeys().end());
    all.push_back({"kLFT", keys::Left});
    all.push_back({"kRIT", keys::Right});
    return all;
}

class TerminfoAgreement : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminfoAgreement, DescribedSequencesDecodeByShape) {
    int result = 0;
    if (setupterm(GetParam(), STDOUT_FILENO, &result) != OK)
        GTEST_SKIP() << GetParam() << " is not in this machine's terminfo";
    int checked = 0;
    for (const auto& capability : Capabilities()) {
        const char* value = tigetstr(capability.capability);
        if (value == nullptr || value == reinterpret_cast<char*>(-1)) continue;
        SCOPED_TRACE(std::string(capability.capability) + " = " + ::testing::PrintToString(value));
        EXPECT_EQ(DecodeAll(value), std::vector<InputEvent>{capability.key});
        ++checked;
    }
    del_curterm(cur_term);
    EXPECT_GE(checked, 12) << "the description names too few keys to say anything";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoAgreement,
                         ::testing::Values("xterm", "xterm-256color", "screen", "screen-256color",
                                           "tmux-256color", "linux", "rxvt", "rxvt-unicode",
                                           "vt220"),
                         qw::test::CaseName{});

}  // namespace
}  // namespace qw::pc
