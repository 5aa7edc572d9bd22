// The tune the calculator plays when it refuses a number or a total.
#pragma once

namespace qw {

constexpr const char* kErrorTune = "L16N40N36";

}  // namespace qw
