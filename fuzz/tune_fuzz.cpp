// The tune notation on any text: every step a real tone or a rest of finite, bounded
// length, and no more steps than the text has characters.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/machine/machine.hpp"

namespace {

// The longest note: a whole note at the slowest tempo (4 beats at 32 a minute), dotted.
constexpr double kLongestStepSeconds = 4 * 60.0 / 32 * 8;
constexpr double kTopFrequency = 20000;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "tune: %s\n", what);
    std::abort();
}

bool InRange(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string tune(reinterpret_cast<const char*>(data), size);
    const auto steps = qw::pc::ParseTune(tune);
    if (steps.size() > tune.size()) Fail("more steps than characters");
    for (const qw::pc::ToneStep& step : steps) {
        if (!InRange(step.frequency, 0, kTopFrequency)) Fail("a frequency out of range");
        if (!InRange(step.onSeconds, 0, kLongestStepSeconds)) Fail("a tone of no sane length");
        if (!InRange(step.offSeconds, 0, kLongestStepSeconds)) Fail("a rest of no sane length");
        if (step.frequency == 0 && step.onSeconds != 0) Fail("a rest that sounds");
    }
    return 0;
}
