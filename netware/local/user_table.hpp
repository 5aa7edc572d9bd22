// The user list in the layout the program reads: four heading lines, then one user per
// line with the login name in characters 13 to 27, lines ended with CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "netware/local/login_records.hpp"

namespace qw::netware {

inline constexpr std::size_t kConnectionWidth = 10;  // characters 1 to 10
inline constexpr std::size_t kNameWidth = 15;        // characters 13 to 27
inline constexpr std::size_t kLoginTimeWidth = 16;   // from character 30

struct UserTable {
    std::string text;
    std::vector<std::string> notices;  // for standard error: names that could not be shown whole
};

// One line per user, sorted by name, with the terminal and time of their earliest login.
UserTable FormatUserTable(const std::string& hostName, const std::vector<LoginRecord>& logins);

// Local time, "YYYY-MM-DD HH:MM".
std::string FormatLoginTime(std::int64_t secondsSinceEpoch);

}  // namespace qw::netware
