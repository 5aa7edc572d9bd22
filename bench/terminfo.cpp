// Kept apart: <term.h> defines a macro for every terminfo capability name.
#include "bench/terminfo.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace qw::bench {

// Loads one terminal's entry and copies the requested strings out before freeing it; an unknown
// terminal gives an empty map.
std::map<std::string, std::string> TerminfoStrings(const std::string& term,
                                                   const std::vector<std::string>& names) {
    std::map<std::string, std::string> found;
    int error = 0;
    if (setupterm(term.c_str(), STDOUT_FILENO, &error) != OK) return found;
    for (const auto& name : names) {
        char* value = tigetstr(name.c_str());
        // A name that is no string capability gives the pointer value -1, an absent one null.
        if (value != nullptr && value != reinterpret_cast<char*>(-1)) found[name] = value;
    }
    del_curterm(cur_term);
    return found;
}

}  // namespace qw::bench
