// The terminal's description: whether there is one, and the key sequences it names.
#pragma once

#include <span>
#include <string>

#include "pc/machine/keys.hpp"
#include "pc/terminal/key_decoder.hpp"

namespace qw::pc {

struct TerminfoKey {
    const char* capability;
    Keystroke key;
};

// The keys taken from the description, by capability name.
std::span<const TerminfoKey> TerminfoKeys();

// Loads TERM's description for the run (setupterm; the screen lets it go on closing). False
// with the reason, and nothing kept, when there is no usable description.
bool TerminalDescribed(std::string& error);

// Needs the terminal description loaded (the screen opened).
void LoadTerminfoKeys(KeyDecoder& decoder);

}  // namespace qw::pc
