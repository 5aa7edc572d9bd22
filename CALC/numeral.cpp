#include <cerrno>
#include <cstdlib>
#include <string>

#include "CALC/number_field.hpp"

namespace qw {

double ReadNumeral(const std::string& text) {
    std::string numeral;
    bool digitSeen = false;
    bool pointSeen = false;
    for (char ch : text) {
        if (ch == ' ') continue;
        if (ch >= '0' && ch <= '9') {
            digitSeen = true;
        } else if (ch == '.' && !pointSeen) {
            pointSeen = true;
        } else {
            break;  // a second point, or anything else, ends the number
        }
        numeral += ch;
    }
    if (!digitSeen) return 0;
    // strtod, not from_chars: the C++ runtime's from_chars needs the maths library, which the
    // program does not load. Only LC_CTYPE follows the locale, so the point is always ".".
    // A numeral beyond a double's range (only a field far longer than the calculator's) reads
    // as nothing, never as an infinity.
    errno = 0;
    const double value = std::strtod(numeral.c_str(), nullptr);
    return errno == ERANGE ? 0 : value;
}

}  // namespace qw
