// Small UTF-8 steps shared by the code page conversion and the key decoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qw::base::utf8 {

struct Step {
    enum class Kind { Complete, Incomplete, Invalid } kind;
    char32_t character = 0;
    std::size_t length = 0;  // bytes used (Complete) or to skip (Invalid: always 1)
};

// Decodes the character at the start of bytes (which must not be empty). Incomplete means
// the bytes are a valid beginning that needs more input. Overlong forms, surrogates and
// values past U+10FFFF are Invalid.
Step Decode(std::string_view bytes);

void Append(std::string& out, char32_t character);

}  // namespace qw::base::utf8
