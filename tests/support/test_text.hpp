// Texts for tests that type or paste into fields.
#pragma once

#include <string>

namespace qw::test {

// Distinct letters, so a shifted or repeated character shows.
inline std::string Letters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

inline std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace qw::test
