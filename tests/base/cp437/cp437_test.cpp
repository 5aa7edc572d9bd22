/*
 * Checks the conversions between code page 437 and Unicode, UTF-8, plain ASCII and line-drawing
 * letters. Fixed samples pin known values, while loops over the codes test rules that a whole
 * table must keep, such as distinct characters and look-alikes that don't mislead. The ASCII tests
 * use ToUnicode to learn what a code really shows and then judge the look-alike against it. The
 * last test feeds the UTF-8 decoder well-formed, cut-off and malformed bytes.
 */
#include "base/cp437/cp437.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include "base/cp437/utf8.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::base::cp437 {
namespace {

TEST(Cp437Table, KnownCharactersMapToTheirUnicode) {
    // Codes are kept as int so that a failure prints a number; a std::uint8_t would be streamed as
    // a character.
    const std::vector<std::pair<int, char32_t>> samples = {
        {0x01, 0x263A}, {0x07, 0x2022}, {0x0D, 0x266A}, {0x1B, 0x2190}, {0x41, 'A'},
        {0x7F, 0x2302}, {0x82, 0x00E9}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xB3, 0x2502},
        {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588}, {0xE1, 0x00DF},
        {0xE6, 0x00B5}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (auto [code, unicode] : samples)
        EXPECT_EQ(static_cast<std::uint32_t>(ToUnicode(static_cast<std::uint8_t>(code))),
                  static_cast<std::uint32_t>(unicode))
            << "code " << code;
}

// Starts at 1, because code 0 shows as a blank just as 0x20 does and would count as a duplicate.
TEST(Cp437Table, EveryCodeShowsAsItsOwnCharacter) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        char32_t unicode = ToUnicode(static_cast<std::uint8_t>(code));
        // insert reports false when the character is already in the set, which means an earlier
        // code shows the same one.
        EXPECT_TRUE(seen.insert(unicode).second) << "code " << code << " shares its character";
        EXPECT_GE(unicode, 0x20u) << "code " << code << " would show as a control character";
    }
    EXPECT_EQ(ToUnicode(0), U' ');
}

// The way back is closed for the graphic forms: code 0x01 shows as U+263A, but U+263A has no code.
// Text typed or read in can thus never turn into a control code by way of its picture.
TEST(Cp437Table, RoundTripsExceptTheGraphicFormsOfControlCodes) {
    for (int code = 1; code < 256; ++code) {
        auto back = FromUnicode(ToUnicode(static_cast<std::uint8_t>(code)));
        // 0x7F lies apart from the codes below 0x20 but also has a graphic form, U+2302.
        bool control = code < 0x20 || code == 0x7F;
        if (control)
            EXPECT_FALSE(back.has_value()) << "code " << code;
        else
            EXPECT_EQ(back, std::optional<std::uint8_t>(code)) << "code " << code;
    }
}

// U+0080 is among the samples to show that a Unicode value is not simply taken over as the code
// with the same number.
TEST(Cp437Table, CharactersOutsideTheCodePageHaveNoCode) {
    for (char32_t c :
         {char32_t{0}, char32_t{0x20AC}, char32_t{0x0100}, char32_t{0x1F600}, char32_t{0x0080}})
        EXPECT_FALSE(FromUnicode(c).has_value()) << std::hex << static_cast<std::uint32_t>(c);
    // Two characters lead to one code: U+00DF is what 0xE1 shows as, so a beta does not survive a
    // round trip.
    EXPECT_EQ(FromUnicode(0x03B2), std::optional<std::uint8_t>(0xE1));  // beta as sharp s
    // The control character itself passes unchanged; only the picture shown for its code has no
    // way back.
    EXPECT_EQ(FromUnicode('\n'), std::optional<std::uint8_t>('\n'));
}

// Holds for all 256 codes, control codes included, so a caller needs no check before printing the
// result. 0x7F is not an allowed result.
TEST(Cp437Fallbacks, AsciiLookAlikesArePrintable) {
    for (int code = 0; code < 256; ++code) {
        char c = ToAscii(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "code " << code;
    }
    EXPECT_EQ(ToAscii('A'), 'A');
    EXPECT_EQ(ToAscii(0x82), 'e');
    EXPECT_EQ(ToAscii(0xC9), '+');
    EXPECT_EQ(ToAscii(0xCD), '=');
    EXPECT_EQ(ToAscii(0xB3), '|');
}

// The signs a number or a sum is read by. A look-alike may be one of them only where it
// keeps the meaning: frames and blocks drawn with + - | = #, arrows as < > ^ v, marks as *,
// division as / and identity as =.
bool KeepsTheMeaning(char32_t character, char lookAlike) {
    const std::string_view frame = "+-|=#";
    // The check below asks only about characters in its own list of signs, so of these just < and
    // > ever matter there.
    const std::string_view arrow = "<>^v|";
    // Ends at U+259F, so the square U+25A0 is not covered here and has its own pair below.
    if (character >= 0x2500 && character <= 0x259F) return frame.find(lookAlike) != frame.npos;
    // The four triangles and U+2302, the picture of code 0x7F, lie outside the arrow range but are
    // judged like arrows.
    if ((character >= 0x2190 && character <= 0x21FF) || character == 0x25B2 ||
        character == 0x25BA || character == 0x25BC || character == 0x25C4 || character == 0x2302)
        return arrow.find(lookAlike) != arrow.npos;
    // One permitted sign for each character. Whatever is not listed may not become a sign at all:
    // a plus-minus shown as + finds no pair and is refused.
    const std::vector<std::pair<char32_t, char>> same = {
        {0x00F7, '/'}, {0x2261, '='}, {0x25A0, '#'}, {0x25D8, '#'}, {0x25D9, '#'}, {0x2022, '*'},
        {0x2219, '*'}, {0x00B7, '*'}, {0x2666, '*'}, {0x2663, '*'}, {0x2660, '*'}, {0x263C, '*'},
    };
    return std::find(same.begin(), same.end(), std::pair{character, lookAlike}) != same.end();
}

// Digits are forbidden without exception, so a superscript two may not show as 2. Signs are
// allowed where KeepsTheMeaning agrees, and other look-alikes, such as letters or ?, pass.
TEST(Cp437Fallbacks, NoLookAlikeReadsAsADigitOrASignOfAnotherMeaning) {
    const std::string_view signs = "+-*/=<>%.,:#";
    for (int code = 0; code < 256; ++code) {
        // 0x7F is not skipped: it shows as U+2302 and needs a look-alike like the codes from 0x80
        // up.
        if (code >= 0x20 && code < 0x7F) continue;  // ASCII is itself
        const char32_t character = ToUnicode(static_cast<std::uint8_t>(code));
        const char c = ToAscii(static_cast<std::uint8_t>(code));
        EXPECT_FALSE(c >= '0' && c <= '9') << "code " << code << " shows as the digit " << c;
        if (signs.find(c) != signs.npos) {
            EXPECT_TRUE(KeepsTheMeaning(character, c)) << "code " << code << " shows as " << c;
        }
    }
}

// One code with the exact look-alike wanted for it, where the general rule would leave several
// choices open.
struct LookAlikeCase {
    const char* name;
    std::uint8_t code;
    char lookAlike;
};
void PrintTo(const LookAlikeCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}
class LookAlikeTest : public ::testing::TestWithParam<LookAlikeCase> {};

TEST_P(LookAlikeTest, StandsForTheCharacterWithoutANewMeaning) {
    EXPECT_EQ(ToAscii(GetParam().code), GetParam().lookAlike);
}

// These rows also have to satisfy the general rule: ? and o are not among its signs, while * for
// 0xFA and / for 0xF6 are allowed by their pairs.
INSTANTIATE_TEST_SUITE_P(
    Cp437Fallbacks, LookAlikeTest,
    ::testing::Values(LookAlikeCase{"Infinity", 0xEC, '?'}, LookAlikeCase{"PlusMinus", 0xF1, '?'},
                      LookAlikeCase{"AtLeast", 0xF2, '?'}, LookAlikeCase{"AtMost", 0xF3, '?'},
                      LookAlikeCase{"Half", 0xAB, '?'}, LookAlikeCase{"Quarter", 0xAC, '?'},
                      LookAlikeCase{"Not", 0xAA, '?'}, LookAlikeCase{"Squared", 0xFD, '^'},
                      LookAlikeCase{"MiddleDot", 0xFA, '*'}, LookAlikeCase{"Guillemet", 0xAE, '"'},
                      LookAlikeCase{"Division", 0xF6, '/'}, LookAlikeCase{"Degree", 0xF8, 'o'}),
    qw::test::CaseName{});

// Single and double frames share their letters, so 0xDA and 0xC9 both give l and the difference is
// lost.
TEST(Cp437Fallbacks, FrameCharactersHaveLineDrawingLetters) {
    const std::vector<std::pair<int, char>> frame = {
        {0xDA, 'l'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xD9, 'j'}, {0xC4, 'q'}, {0xB3, 'x'},
        {0xC9, 'l'}, {0xBB, 'k'}, {0xC8, 'm'}, {0xBC, 'j'}, {0xCD, 'q'}, {0xBA, 'x'},
        {0xC5, 'n'}, {0xC3, 't'}, {0xB4, 'u'}, {0xC1, 'v'}, {0xC2, 'w'}, {0xB1, 'a'},
    };
    for (auto [code, letter] : frame)
        EXPECT_EQ(LineDrawingLetter(static_cast<std::uint8_t>(code)), letter) << "code " << code;
    // 0 means that the code has no line-drawing letter, for ASCII and accented letters alike.
    EXPECT_EQ(LineDrawingLetter('A'), 0);
    EXPECT_EQ(LineDrawingLetter(0x82), 0);
}

TEST(Cp437Text, ConvertsToUtf8AndBack) {
    std::string text = "\xC9\xCD\xBB Caf\x82 \xE1 \x9C";
    std::string utf8 = ToUtf8(text);
    EXPECT_EQ(utf8, "\u2554\u2550\u2557 Caf\u00e9 \u00df \u00a3");
    EXPECT_EQ(FromUtf8(utf8), text);
    // Three things vanish: the euro sign has no code, 0xFF is never valid in UTF-8, and the last
    // two bytes lack their third. The literal is split because c is a hex digit and would be read
    // as part of \xff.
    EXPECT_EQ(FromUtf8("a\u20acb\xff"
                       "c\xe2\x94"),
              "abc");  // missing, invalid, cut short
}

// A row for Decode. Character counts only when the kind is Complete, and length is not compared
// when it is Incomplete.
struct Utf8Case {
    std::string bytes;
    utf8::Step::Kind kind;
    char32_t character;
    // How many bytes to step over. Invalid input costs one byte, so in 0xC3 followed by A the A is
    // still there to be decoded next.
    std::size_t length;
};

TEST(Utf8Decode, AcceptsOnlyWellFormedCharacters) {
    using K = utf8::Step::Kind;
    // Incomplete is kept for bytes that could still become a character, as 0xE2 0x94 can with a
    // third. Where the bytes present already break the rules, as in 0xE0 0x80, the answer is
    // Invalid.
    const std::vector<Utf8Case> cases = {
        {"A", K::Complete, 'A', 1},
        {"\xc3\xa9", K::Complete, 0xE9, 2},
        {"\xe2\x94\x80", K::Complete, 0x2500, 3},
        {"\xf0\x9f\x98\x80", K::Complete, 0x1F600, 4},
        {"\xe2\x94", K::Incomplete, 0, 0},
        {"\xf0", K::Incomplete, 0, 0},
        {"\x80", K::Invalid, 0, 1},
        {"\xc0\x80", K::Invalid, 0, 1},          // overlong
        {"\xe0\x80\xaf", K::Invalid, 0, 1},      // overlong
        {"\xed\xa0\x80", K::Invalid, 0, 1},      // surrogate
        {"\xf4\x90\x80\x80", K::Invalid, 0, 1},  // past U+10FFFF
        {"\xc3"
         "A",
         K::Invalid, 0, 1},
        {"\xf8\x88\x80\x80\x80", K::Invalid, 0, 1},
    };
    for (const auto& c : cases) {
        auto step = utf8::Decode(c.bytes);
        // The rows have no names, so a failure is traced by its bytes.
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(step.kind, c.kind);
        if (c.kind == K::Complete) {
            EXPECT_EQ(static_cast<std::uint32_t>(step.character),
                      static_cast<std::uint32_t>(c.character));
        }
        if (c.kind != K::Incomplete) {
            EXPECT_EQ(step.length, c.length);
        }
    }
}

}  // namespace
}  // namespace qw::base::cp437
