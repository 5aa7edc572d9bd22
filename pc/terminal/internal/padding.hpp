// The delays a terminal description writes into its strings ("$<5>", "$<2*>", "$<100/>"),
// turned into what the terminal needs: nothing where it asks for no padding, else pad
// characters, or a pause where it has no pad character. Never the text itself.
#pragma once

#include <string>

namespace qw::pc {

struct PaddingRule {
    bool xon = false;        // xon: the terminal paces itself; plain delays are not needed
    int paddingBaud = 0;     // pb: the lowest line speed that needs plain delays (0: none does)
    bool noPadChar = false;  // npc: delays only by time
    char padChar = '\0';     // pad: what a delay is sent as
    int baud = 0;            // the line's speed
};

// Where a delay is made by time, the bytes carry this character, the milliseconds in
// decimal, and ';'. No terminal description can hold a NUL, so it never stands in one.
constexpr char kPauseMark = '\0';

// True when delays are made by time: no pad character, or a line of unknown speed.
bool PausesByTime(const PaddingRule& rule);

// The string with its delays made as the rule says (one line affected).
std::string ApplyPadding(const std::string& text, const PaddingRule& rule);

// The rule of the description setupterm has loaded, on the line of `fd`.
PaddingRule DescribedPadding(int fd);

}  // namespace qw::pc
