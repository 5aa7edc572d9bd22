// The one line a message makes on the receiving terminal, headed like a write(1) message
// and announced with the bell.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace qw::netware {

struct Sender {
    std::string user;
    std::string host;
    std::string terminal;  // "" when not known: the header then names none
    // For a message from another host: where an answer goes (HOST/LOGIN) as the sending side
    // says, unchecked, so the header says whose word it is. "" for a message from here.
    std::string claimedFrom;
};

// Local time, "HH:MM".
std::string ClockTime(std::time_t when);

// The columns assumed when a terminal does not say how wide it is.
inline constexpr int kAssumedColumns = 80;
// Rows after the first start with this, so nothing in the text can show at the start of a
// row, where a header stands.
inline constexpr std::string_view kContinuation = "  ";
// The narrowest terminal a message can be broken for: the indent, a character two columns
// wide, and the last column left empty.
inline constexpr int kFewestColumns = static_cast<int>(kContinuation.size()) + 3;

// Whether a terminal of that many columns (0: it does not say) can get a message, with no
// text of it at the start of a row.
bool WideEnough(int columns);

// BEL, CR LF, "Message from USER@HOST on TERMINAL at HH:MM: " and the cleaned text, CR LF;
// from another host "... at HH:MM (sent from HOST/LOGIN, as the sender says): ".
// The sender's fields are made printable here; cleanText must already be safe (UTF-8 or
// ASCII). Where it is wider than the terminal's columns, it is broken into rows of its own,
// each further row indented and none reaching the last column, however wide the terminal
// draws the characters of ambiguous width, so the terminal never wraps a row by itself and
// the header is the only text at the start of a row. columns must be WideEnough.
std::string MessageLine(const Sender& sender, std::string_view clockTime,
                        std::string_view cleanText, int columns = kAssumedColumns);

}  // namespace qw::netware
