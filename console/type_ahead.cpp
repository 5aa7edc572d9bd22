#include <optional>
#include <string>

#include "console/keyboard_mouse.hpp"
#include "platform/machine.hpp"

namespace qw {

// For "is a key already there?" tests that must not wait: a key that arrives during an idle
// wait would count as typed ahead.
std::string TypedAheadKey() {
    const std::optional<pc::Keystroke> key = pc::TheMachine().TakeKey();
    if (!key) return {};
    if (key->ch != 0) return std::string(1, static_cast<char>(key->ch));
    return std::string{'\0', static_cast<char>(key->scan)};
}

}  // namespace qw
