// Login names as real accounts have them, for the benchmarks' lists: of different lengths and
// letters (an initial and a surname, a first name, a name with digits), so that moving from
// one row to the next rewrites more than a digit or two. Always the same for a count.
#pragma once

#include <string>
#include <vector>

namespace qw::bench {

// `count` distinct names, 2 to 15 characters, in the order of their logins (not sorted: a
// list of who is logged in comes in that order, and sorted neighbours would share their
// first letters).
std::vector<std::string> VariedLoginNames(int count);

// The names USER001 upwards (three digits at least), the benchmark's older list.
std::vector<std::string> NumberedLoginNames(int count);

}  // namespace qw::bench
