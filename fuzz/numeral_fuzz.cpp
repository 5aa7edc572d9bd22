// The calculator's numbers: a field's text read as a number, and numbers written through
// pictures. The first byte chooses a picture the calculator uses or one made of the input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "CALC/number_field.hpp"

namespace {

constexpr const char* kPictures[] = {"##########.##", "###########.##", "###########.## *"};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "numeral: %s\n", what);
    std::abort();
}

// The magnitude a written number shows: its blanks and sign taken off, the rest read back.
double ReadBack(const std::string& written) {
    std::string digits;
    for (char ch : written) {
        if (ch != '-') digits += ch;
    }
    return qw::ReadNumeral(digits);
}

// A number that fits is written to the picture's width, rounded to its two decimals.
void CheckRoundTrip(double value, const char* picture) {
    const std::string written = qw::FormatPicture(value, picture);
    if (written.empty()) Fail("nothing written");
    if (written[0] == '%') return;  // too wide: the overflow form
    if (written.size() != std::strlen(picture)) Fail("a number not as wide as its picture");
    if (written.find('-') != std::string::npos && value >= 0) Fail("a sign on a positive number");
    const double error = std::fabs(ReadBack(written) - std::fabs(value));
    if (!(error <= 0.005 + 1e-12 * std::fabs(value))) Fail("a number that does not read back");
}

double ValueFrom(std::string_view bytes) {
    double value = 0;
    std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof value));
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const double read = qw::ReadNumeral(text);
    if (!std::isfinite(read) || read < 0) Fail("a field that reads as no number");
    const std::uint8_t choice = data[0];
    CheckRoundTrip(choice & 1 ? -read : read, kPictures[choice % 3]);
    // Any bit pattern (infinities and NaN too) through any picture: no crash, never empty.
    const double raw = ValueFrom(text);
    if (qw::FormatPicture(raw, choice & 2 ? text : kPictures[choice % 3]).empty()) {
        Fail("nothing written");
    }
    if (std::isfinite(raw)) CheckRoundTrip(raw, kPictures[choice % 3]);
    return 0;
}
