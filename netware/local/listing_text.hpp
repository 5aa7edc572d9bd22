// The bytes of a listing, held to the rule SEND keeps for what it writes on a terminal, so
// a listing run by hand (or a hostile host's, passed on) cannot drive the terminal showing it.
#pragma once

#include <string>
#include <string_view>

namespace qw::netware {

// Text from the login records or another host, as UTF-8: each character SEND would write
// as it is stays; any other (a control, a format character, one whose UTF-8 form holds a
// byte from 0x80 to 0x9F, which an 8-bit terminal takes for a control, or a byte that is
// no UTF-8) becomes "?", so a name is either shown as it is or plainly marked. Blanks stay
// when keepBlanks, else they become "?" as well.
std::string ListingText(std::string_view bytes, bool keepBlanks);

}  // namespace qw::netware
