/*
 * Finds the single byte, 0xA0 or above, that the locale's character set has for a non-ASCII
 * character.
 */
#include "pc/terminal/internal/locale_glyphs.hpp"

#include <climits>
#include <cwchar>

namespace qw::pc {

std::optional<char> LocaleByte(char32_t character) {
    if (character < 0x80) return std::nullopt;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    // wcrtomb's failure value, size_t(-1), fails the length test too.
    if (length != 1 || static_cast<unsigned char>(bytes[0]) < 0xA0) return std::nullopt;
    return bytes[0];
}

}  // namespace qw::pc
