// A message that arrives as UTF-8 (from a SEND on another host) made safe for a terminal
// with the same rules as a code page 437 one: one line, no control, no escape sequence, no
// invisible format character such as a direction override.
#pragma once

#include <cstddef>
#include <string_view>

#include "netware/terminal_text.hpp"

namespace qw::netware {

// Bytes that are not UTF-8 become "?". Tab, CR, LF and the line and paragraph separators
// become blanks; escape sequences vanish whole; C0 and C1 controls, DEL, format characters
// and noncharacters are dropped.
CleanText CleanUtf8Message(std::string_view utf8, TerminalCharset charset,
                           std::size_t cap = kMessageCap);

}  // namespace qw::netware
