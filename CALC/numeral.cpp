#include <charconv>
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
    double value = 0;
    std::from_chars(numeral.data(), numeral.data() + numeral.size(), value);
    return value;
}

}  // namespace qw
