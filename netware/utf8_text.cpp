#include "netware/utf8_text.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "netware/cp437.hpp"
#include "platform/terminal/utf8.hpp"

namespace qw::netware {
namespace {

constexpr char32_t kNoCharacter = 0;

// The characters of the format category, which change how the text around them is shown
// without showing themselves (U+2065, reserved among them, too), and the noncharacters.
constexpr std::array<std::pair<char32_t, char32_t>, 21> kInvisible = {{
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
    {0xFDD0, 0xFDEF},
}};

bool IsInvisible(char32_t c) {
    if ((c & 0xFFFE) == 0xFFFE) return true;  // the noncharacters at the end of each plane
    return std::any_of(kInvisible.begin(), kInvisible.end(),
                       [c](const auto& range) { return c >= range.first && c <= range.second; });
}

bool BecomesBlank(char32_t c) {
    return c == '\t' || c == '\r' || c == '\n' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// What a decoded character becomes on the terminal: itself, a blank, or nothing.
char32_t Shown(char32_t c) {
    if (BecomesBlank(c)) return U' ';
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || IsInvisible(c)) return kNoCharacter;
    return c;
}

}  // namespace

CleanText CleanUtf8Message(std::string_view utf8, TerminalCharset charset, std::size_t cap) {
    CleanText clean;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (utf8[pos] == '\x1b') {
            pos = EscapeSequenceEnd(utf8, pos);
            continue;
        }
        const pc::utf8::Step step = pc::utf8::Decode(utf8.substr(pos));
        const bool decoded = step.kind == pc::utf8::Step::Kind::Complete;
        pos += decoded ? step.length : 1;
        char32_t character = decoded ? Shown(step.character) : U'?';
        if (character == kNoCharacter) continue;
        if (clean.characters == cap) {
            clean.cut = true;
            break;
        }
        if (charset == TerminalCharset::kAscii && character >= 0x80) character = U'?';
        AppendUtf8(clean.bytes, character);
        ++clean.characters;
    }
    return clean;
}

}  // namespace qw::netware
