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
};

// Local time, "HH:MM".
std::string ClockTime(std::time_t when);

// BEL, CR LF, "Message from USER@HOST on TERMINAL at HH:MM: " and the cleaned text, CR LF.
// The sender's fields are made printable here; cleanText must already be safe.
std::string MessageLine(const Sender& sender, std::string_view clockTime,
                        std::string_view cleanText);

}  // namespace qw::netware
