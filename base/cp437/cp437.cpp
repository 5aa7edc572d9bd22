#include "base/cp437/cp437.hpp"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <utility>

#include "base/cp437/utf8.hpp"

namespace qw::base::cp437 {

namespace {

// clang-format off
constexpr std::array<char32_t, 256> kUnicode = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    ' ', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?',
    '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '[', '\\', ']', '^', '_',
    '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '{', '|', '}', '~', 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Look-alikes for the upper half, for terminals that show ASCII only. A character whose only
// look-alike is a digit or a sign of another meaning (infinity as 8, plus-minus as +, a half
// as %) shows as ?, so a number never reads as another.
constexpr std::array<char, 128> kAsciiUpper = {
    'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A',  // 80
    'E', 'a', 'A', 'o', 'o', 'o', 'u', 'u', 'y', 'O', 'U', 'c', 'L', 'Y', 'P', 'f',  // 90
    'a', 'i', 'o', 'u', 'n', 'N', 'a', 'o', '?', '?', '?', '?', '?', '!', '"', '"',  // A0
    '#', '#', '#', '|', '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+',  // B0
    '+', '+', '+', '+', '-', '+', '+', '+', '+', '+', '+', '+', '+', '=', '+', '+',  // C0
    '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '#', '#', '#', '#', '#',  // D0
    'a', 'B', 'G', 'p', 'S', 's', 'u', 't', 'F', 'T', 'O', 'd', '?', 'f', 'e', 'n',  // E0
    '=', '?', '?', '?', '|', '|', '/', '~', 'o', '*', '*', 'v', 'n', '^', '#', ' ',  // F0
};

// Look-alikes for the graphic forms of 0-31.
constexpr std::array<char, 32> kAsciiLower = {
    ' ', 'o', 'o', 'v', '*', '*', '*', '*', '#', 'o', '#', 'm', 'f', 'd', 'd', '*',
    '>', '<', '|', '!', 'P', 'S', '_', '|', '^', 'v', '>', '<', 'L', '?', '^', 'v',
};

// Code page 437 code -> VT100 alternate character set letter.
constexpr std::pair<std::uint8_t, char> kLineDrawing[] = {
    {0xB3, 'x'}, {0xBA, 'x'}, {0xC4, 'q'}, {0xCD, 'q'},
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB8, 'k'}, {0xB7, 'k'},
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD4, 'm'}, {0xD3, 'm'},
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBE, 'j'}, {0xBD, 'j'},
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD8, 'n'}, {0xD7, 'n'},
    {0xB0, 'h'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xDB, '0'}, {0xFE, '0'},
    {0xF8, 'f'}, {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'},
    {0x07, '~'}, {0xF9, '~'}, {0x04, '`'},
    {0x1E, '-'}, {0x18, '-'}, {0x1F, '.'}, {0x19, '.'},
    {0x10, '+'}, {0x1A, '+'}, {0x11, ','}, {0x1B, ','},
};

// Other spellings of characters the code page has (Greek beta for the sharp s, and so on).
constexpr std::pair<char32_t, std::uint8_t> kAliases[] = {
    {0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}, {0x2211, 0xE4},
    {0x2205, 0xED}, {0x03D5, 0xED}, {0x2208, 0xEE}, {0x220A, 0xEE},
};
// clang-format on

using Reverse = std::array<std::pair<char32_t, std::uint8_t>, 128 + std::size(kAliases)>;

// Unicode -> code for the upper half, sorted for binary search.
const Reverse& ReverseTable() {
    static const Reverse table = [] {
        Reverse t{};
        std::size_t n = 0;
        for (int code = 128; code < 256; ++code)
            t[n++] = {kUnicode[code], static_cast<std::uint8_t>(code)};
        for (auto alias : kAliases) t[n++] = alias;
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

}  // namespace

char32_t ToUnicode(std::uint8_t code) {
    return kUnicode[code];
}

std::optional<std::uint8_t> FromUnicode(char32_t character) {
    // ASCII is itself. The graphic forms of 1-31 and 127 are not taken back: a typed smiley
    // must not turn into a control key.
    if (character < 0x80) {
        if (character == 0) return std::nullopt;
        return static_cast<std::uint8_t>(character);
    }
    const auto& table = ReverseTable();
    auto it = std::lower_bound(table.begin(), table.end(), std::pair{character, std::uint8_t{0}});
    if (it == table.end() || it->first != character) return std::nullopt;
    return it->second;
}

namespace {

// Latin-1 Supplement, Latin Extended-A and -B, Latin Extended Additional.
bool IsLatinLetterBlock(char32_t c) {
    return (c >= 0xC0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF);
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<std::uint8_t> PlainLetter(char32_t character) {
    if (!IsLatinLetterBlock(character)) return std::nullopt;
    iconv_t conversion = iconv_open("ASCII//TRANSLIT", "WCHAR_T");
    if (conversion == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    wchar_t wide = static_cast<wchar_t>(character);
    char out[8];
    char* in = reinterpret_cast<char*>(&wide);
    char* at = out;
    std::size_t inLeft = sizeof wide;
    std::size_t outLeft = sizeof out;
    const std::size_t result = iconv(conversion, &in, &inLeft, &at, &outLeft);
    iconv_close(conversion);
    // Exactly one letter: "?" stands for no transliteration, two letters are no plain letter.
    if (result == static_cast<std::size_t>(-1) || at - out != 1 || !IsAsciiLetter(out[0]))
        return std::nullopt;
    return static_cast<std::uint8_t>(out[0]);
}

char ToAscii(std::uint8_t code) {
    if (code < 32) return kAsciiLower[code];
    if (code == 127) return '^';
    if (code < 128) return static_cast<char>(code);
    return kAsciiUpper[code - 128];
}

char LineDrawingLetter(std::uint8_t code) {
    for (auto [c, letter] : kLineDrawing)
        if (c == code) return letter;
    return 0;
}

std::string ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) utf8::Append(out, ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::string FromUtf8(std::string_view bytes) {
    std::string out;
    while (!bytes.empty()) {
        auto step = utf8::Decode(bytes);
        if (step.kind != utf8::Step::Kind::Complete) {
            bytes.remove_prefix(1);
            continue;
        }
        bytes.remove_prefix(step.length);
        if (auto code = FromUnicode(step.character)) out.push_back(static_cast<char>(*code));
    }
    return out;
}

}  // namespace qw::base::cp437
