// How a failing test shows a keystroke: its character and scan code.
#pragma once

#include <ostream>

#include "platform/machine/machine.hpp"

namespace qw::pc {

inline void PrintTo(const Keystroke& key, std::ostream* os) {
    *os << (key.pasted ? "Pasted{" : "Keystroke{") << int{key.ch} << ", " << int{key.scan} << "}";
}

}  // namespace qw::pc
