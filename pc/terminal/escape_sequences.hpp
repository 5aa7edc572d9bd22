// The escape sequences terminals send for keys and mouse reports, recognised by their shape
// (CSI and SS3 forms of xterm, VT220, rxvt and the Linux console), without any table lookup.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "pc/machine/machine.hpp"

namespace qw::pc {

// A mouse report as the terminal sent it: the button code and the cell (1-based).
struct MouseReport {
    int code = 0;  // button bits 0-1, +32 motion, +64 wheel
    int column = 0;
    int row = 0;
    bool release = false;  // SGR form: the final byte was 'm'
    bool sgr = false;      // SGR form tells which button was released
    friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// The terminal's answer to a question about one of its private modes (DECRQM): the mode and
// its state, 0 unknown to the terminal, 1 set, 2 reset, 3 always set, 4 always reset.
struct ModeReport {
    int mode = 0;
    int state = 0;
    friend bool operator==(const ModeReport&, const ModeReport&) = default;
};

struct Sequence {
    enum class Status { Complete, Incomplete } status = Status::Complete;
    std::size_t length = 0;            // bytes the sequence takes (Complete)
    std::optional<Keystroke> key;      // a recognised key
    std::optional<MouseReport> mouse;  // a recognised mouse report
    std::optional<ModeReport> mode;    // an answer the program asked for, never a key
    // Neither key nor mouse: the sequence is unknown or malformed and its bytes are dropped.
};

// Recognises the sequence at the start of bytes, which begins with Esc. Incomplete means the
// bytes so far are a valid beginning and more may follow. Never consumes past a byte that
// cannot belong to the sequence, so such a byte is decoded afresh.
Sequence ParseEscape(std::string_view bytes);

// What the bytes mean when nothing more is coming: a lone Esc is the Esc key, Esc O is Alt-O,
// Esc Esc is Esc followed by whatever the second one turns out to be; the rest is dropped.
Sequence ResolveStale(std::string_view bytes);

// A sequence that runs longer than this without ending is malformed.
constexpr std::size_t kMaxSequenceLength = 32;

}  // namespace qw::pc
