// A message as the receiving terminal shows it: a header row of its own, as write(1) heads
// a message, announced with the bell, then the text on the rows below, each indented.
#pragma once

#include <cstddef>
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
// Every row but the header's first starts with this, so nothing in the text can show at
// the start of a row, where a header stands.
inline constexpr std::string_view kIndent = "  ";
// The narrowest terminal a message can be broken for: the indent, a character two columns
// wide, and the last column left empty.
inline constexpr int kFewestColumns = static_cast<int>(kIndent.size()) + 3;
// The longest reply address a header shows; it is shown whole.
inline constexpr std::size_t kReplyAddressCap = 320;

// Whether a terminal of that many columns (0: it does not say) can get a message, with no
// text of it at the start of a row.
bool WideEnough(int columns);

// The rows of text, each indented and none reaching the terminal's last column (columns 0:
// it does not say): broken at a blank where one falls within the row (the blanks there
// left out), cut only inside a word wider than a whole row; blanks inside a row are kept.
// text must be safe for the terminal (UTF-8 or ASCII), its widths counted as DrawnColumns
// counts them. firstIndented false leaves the first row at the start (the header's).
std::string BrokenIntoRows(std::string_view text, int columns, bool firstIndented = true);

// BEL, CR LF, the header "Message from USER@HOST on TERMINAL at HH:MM ..." (from another
// host "Message from USER@HOST at HH:MM (sent from HOST/LOGIN, as the sender says) ..."),
// CR LF, the text's rows, CR LF. The sender's fields are made printable here, the reply
// address whole; cleanText must already be safe (UTF-8 or ASCII). The terminal never wraps
// a row by itself and the header is the only text at the start of a row. columns must be
// WideEnough.
std::string MessageLine(const Sender& sender, std::string_view clockTime,
                        std::string_view cleanText, int columns = kAssumedColumns);

}  // namespace qw::netware
