#include "netware/local/command_line_characters.hpp"

#include "base/cp437/cp437.hpp"

namespace qw::netware {

char32_t Cp437ToUnicode(unsigned char byte) {
    // On a command line the bytes below 0x20 are controls, not the PC's graphic forms.
    if (byte < 0x20) return 0;
    return base::cp437::ToUnicode(byte);
}

std::u32string Cp437Characters(std::string_view bytes) {
    std::u32string characters;
    characters.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        characters += value < 0x20 ? static_cast<char32_t>(value) : Cp437ToUnicode(value);
    }
    return characters;
}

}  // namespace qw::netware
