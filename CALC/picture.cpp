#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "CALC/number_field.hpp"

namespace qw {
namespace {

constexpr char kInfinitySign = '\xEC';

// "##########.##" is ten digit positions, a point and two decimals; anything after the last
// decimal position (" *") is written as it stands.
struct PictureShape {
    int integerPositions = 0;
    int decimals = 0;
    bool hasPoint = false;
    std::string suffix;
};

PictureShape ParsePicture(const std::string& picture) {
    PictureShape shape;
    std::size_t at = 0;
    while (at < picture.size() && picture[at] == '#') ++shape.integerPositions, ++at;
    if (at < picture.size() && picture[at] == '.') {
        shape.hasPoint = true;
        ++at;
        while (at < picture.size() && picture[at] == '#') ++shape.decimals, ++at;
    }
    shape.suffix = picture.substr(at);
    return shape;
}

struct DecimalDigits {
    std::string integer;   // no leading zeros; "0" when below one
    std::string fraction;  // exactly the decimals asked for
};

// Adds one unit in the last place of a string of decimal digits.
void IncrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// Rounds the shortest decimal form of a finite magnitude half away from zero, so a value
// typed as 1.005 rounds as 1.005 and not as the binary double just below it.
DecimalDigits RoundedDigits(double magnitude, int decimals) {
    char buffer[512];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::size_t point = text.find('.');
    std::string integer(text.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view{}
                                                         : text.substr(point + 1));
    fraction.resize(static_cast<std::size_t>(decimals) + 1, '0');
    const bool roundUp = fraction.back() >= '5';
    fraction.pop_back();
    std::string digits = integer + fraction;
    if (roundUp) IncrementDigits(digits);
    const std::size_t integerLength = digits.size() - static_cast<std::size_t>(decimals);
    DecimalDigits rounded{digits.substr(0, integerLength), digits.substr(integerLength)};
    const std::size_t firstSignificant = rounded.integer.find_first_not_of('0');
    rounded.integer =
        firstSignificant == std::string::npos ? "0" : rounded.integer.substr(firstSignificant);
    return rounded;
}

bool AllZero(const DecimalDigits& digits) {
    return digits.integer == "0" && digits.fraction.find_first_not_of('0') == std::string::npos;
}

// Infinity and NaN have no digits: they take the overflow form with a sign of their own.
std::string NonFinite(double value, const PictureShape& shape) {
    if (std::isnan(value)) return "%?" + shape.suffix;
    return std::string("%") + (value < 0 ? "-" : "") + kInfinitySign + shape.suffix;
}

}  // namespace

std::string FormatPicture(double value, const std::string& picture) {
    const PictureShape shape = ParsePicture(picture);
    if (!std::isfinite(value)) return NonFinite(value, shape);
    const DecimalDigits digits = RoundedDigits(std::fabs(value), shape.decimals);
    // A value that rounds to zero shows no sign.
    const std::string sign = value < 0 && !AllZero(digits) ? "-" : "";
    std::string number = sign + digits.integer;
    if (shape.hasPoint) number += "." + digits.fraction;
    const auto needed = static_cast<int>(sign.size() + digits.integer.size());
    if (needed > shape.integerPositions) return "%" + number + shape.suffix;
    return std::string(static_cast<std::size_t>(shape.integerPositions - needed), ' ') + number +
           shape.suffix;
}

}  // namespace qw
