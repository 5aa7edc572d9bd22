// The strings a terminal type sends for its keys, read from its terminfo entry.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qw::bench {

// The string capabilities found for the names; names the entry lacks are left out.
std::map<std::string, std::string> TerminfoStrings(const std::string& term,
                                                   const std::vector<std::string>& names);

}  // namespace qw::bench
