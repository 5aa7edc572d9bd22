#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The shortest decimal form of a finite magnitude that reads back as the same double, in
// fixed notation: of printf's correctly rounded forms, the one with the fewest significant
// digits that strtod reads back; from 2^53 on every double is a whole number, written
// exactly. At a few powers of two below 2^-23 it may keep a digit more than the shortest,
// far below the pictures' hundredths. (Not to_chars: the C++ runtime's to_chars needs the
// maths library, whose loading alone costs some 400 KiB of resident memory.)
DecimalDigits ShortestDigits(double magnitude) {
    char text[512];
    if (magnitude >= 0x1p53) {
        std::snprintf(text, sizeof text, "%.0f", magnitude);
        return {text, ""};
    }
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, magnitude);
        if (std::strtod(text, nullptr) == magnitude) break;
    }
    // text is d.ddd...e±XX: the point goes where the exponent says.
    const std::string_view form(text);
    const std::size_t e = form.find('e');
    std::string digits(form.substr(0, 1));
    if (e > 2) digits += form.substr(2, e - 2);
    const int exponent = std::atoi(text + e + 1);
    if (exponent < 0)
        return {"0", std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits};
    const auto integerLength = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() < integerLength) digits.resize(integerLength, '0');
    return {digits.substr(0, integerLength), digits.substr(integerLength)};
}

// Rounds the shortest decimal form of a finite magnitude half away from zero, so a value
// typed as 1.005 rounds as 1.005 and not as the binary double just below it.
DecimalDigits RoundedDigits(double magnitude, int decimals) {
    auto [integer, fraction] = ShortestDigits(magnitude);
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
