// Cleaning a message for someone else's terminal, and the code page 437 table under it.
#include "netware/local/terminal_text.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/cp437/utf8.hpp"
#include "netware/local/command_line_characters.hpp"

namespace qw::netware {
namespace {

struct CleanCase {
    const char* label;
    std::string cp437;
    std::string shown;
};

TEST(CleanMessage, KeepsTextAndDropsEveryControl) {
    // Literals are split after a hex escape when the next character is itself a hex digit, since
    // "\xFFb" would be read as one escape. In the row about blanks inside, seven blanks stand
    // between a and b: a space, 255, tab, CR, LF and two spaces. The three before c are two spaces
    // and one more after the dropped sequence.
    const std::vector<CleanCase> cases = {
        {"plain ASCII", "Meet at 3", "Meet at 3"},
        {"255 is a blank",
         "a\xFF"
         "b",
         "a b"},
        {"tab, CR and LF become blanks", "a\tb\rc\nd", "a b c d"},
        {"blanks inside stay as typed, none at the ends",
         "\xFF  a \xFF\t\r\n  b  "
         "\x1b[0m c\xFF",
         "a       b   c"},
        {"an escape sequence between blanks leaves them both", "a \x1b[2J b", "a  b"},
        {"other C0 controls are dropped",
         "a\x01\x07\x08\x0b\x0c\x0e\x1f"
         "b",
         "ab"},
        {"127 is the house sign, not DEL, shown plain", "\x7f", "?"},
        {"CSI with parameters", "a\x1b[1;31mb", "ab"},
        {"CSI with private marker and intermediate", "a\x1b[?25 qb", "ab"},
        {"CSI cut short by a control keeps the text after it", "a\x1b[12\nb", "a b"},
        {"OSC ended by BEL",
         "a\x1b]0;title\x07"
         "b",
         "ab"},
        {"OSC ended by ST", "a\x1b]52;c;aGk=\x1b\\b", "ab"},
        {"DCS ended by ST", "a\x1bP+q544e\x1b\\b", "ab"},
        {"unterminated OSC swallows the rest", "a\x1b]0;title b", "a"},
        {"charset designation", "a\x1b(0b", "ab"},
        {"two-byte escape",
         "a\x1b"
         "cb",
         "ab"},
        {"ESC at the very end", "ab\x1b", "ab"},
        {"8-bit CSI byte is a cent sign here",
         "\x9b"
         "2J",
         "¢2J"},
        {"UTF-8 of a direction override stays three letters, two shown plain", "\xE2\x80\xAE",
         "GC«"},
        {"frame characters are drawn plain", "\xDA\xC4\xBF\xBA\xCD", "+-+|="},
        {"letters whose UTF-8 holds no C1 byte stay", "\x82\x85\x87\x94\xA4", "éàçöñ"},
    };
    for (const CleanCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CleanMessage(c.cp437, TerminalCharset::kUtf8).bytes, c.shown);
    }
}

TEST(CleanMessage, AsciiTerminalsGetPlainStandIns) {
    EXPECT_EQ(CleanMessage("Caf\x82\xFF\xC4!\xEB", TerminalCharset::kAscii).bytes, "Cafe -!d");
    EXPECT_EQ(CharsetFromSetting("ascii"), TerminalCharset::kAscii);
    EXPECT_EQ(CharsetFromSetting("UTF-8"), TerminalCharset::kUtf8);
    // A name that is not recognised falls back to kUtf8, as does a null pointer, which is what
    // getenv gives for an unset variable.
    EXPECT_EQ(CharsetFromSetting("KOI8-R"), TerminalCharset::kUtf8);
    EXPECT_EQ(CharsetFromSetting(nullptr), TerminalCharset::kUtf8);
}

// The same text for the three kinds of terminal: whole on a line that reads UTF-8, without
// a C1 byte on one that does not, ASCII where the setting says so; stand-ins read as the
// characters do.
TEST(CleanCharacters, EachTerminalGetsWhatItsLineReads) {
    struct FormCase {
        const char* label;
        std::u32string text;
        // The forms expected for kWholeUtf8, kUtf8 and kAscii, in that order. Under kUtf8 a
        // character stays only if its encoding has no byte from 0x80 to 0x9F: é (C3 A9) stays, but
        // ß (C3 9F) turns into ss.
        std::string whole, strict, ascii;
    };
    const std::vector<FormCase> cases = {
        {"letters with marks", U"Straße Übung Ärger café ½ ─│", "Straße Übung Ärger café ½ ─│",
         "Strasse Ubung Arger café ½ -|", "Strasse Ubung Arger cafe 1/2 -|"},
        {"ligatures and symbols", U"Æsop ≥ π ± ∞", "Æsop ≥ π ± ∞", "AEsop >= pi ± oo",
         "AEsop >= pi +- oo"},
        {"a snowman (E2 98 83) and a CJK letter (E6 BC A2)", U"☃ 漢", "☃ 漢", "? 漢", "? ?"},
        {"C1 controls go on every line", U"a\u009B2Jb\u0080c", "abc", "abc", "abc"},
        {"letters beyond the code page, a stroke and combining marks", U"Zażółć ő Cafe\u0301",
         "Zażółć ő Cafe\u0301", "Zażólc o Cafe", "Zazolc o Cafe"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CleanCharacters(c.text, TerminalCharset::kWholeUtf8).bytes, c.whole);
        EXPECT_EQ(CleanCharacters(c.text, TerminalCharset::kUtf8).bytes, c.strict);
        EXPECT_EQ(CleanCharacters(c.text, TerminalCharset::kAscii).bytes, c.ascii);
        // Cleaning for the narrowest terminal must still keep the full characters in text, so that
        // one cleaned message can be rendered again for a terminal that reads more.
        const CleanText clean = CleanCharacters(c.text, TerminalCharset::kAscii);
        EXPECT_EQ(TerminalBytes(clean.text, TerminalCharset::kWholeUtf8), c.whole);
    }
}

// The setting narrows what a terminal's line allows and never widens it.
TEST(CleanCharacters, TheSettingOnlyNarrows) {
    using enum TerminalCharset;
    EXPECT_EQ(CharsetForTerminal(kUtf8, true), kWholeUtf8);
    EXPECT_EQ(CharsetForTerminal(kUtf8, false), kAscii);  // its character set unknown
    EXPECT_EQ(CharsetForTerminal(kAscii, true), kAscii);
    EXPECT_EQ(CharsetForTerminal(kAscii, false), kAscii);
}

TEST(CleanMessage, CapCountsCharactersNotBytes) {
    struct CapCase {
        const char* label;
        std::string cp437;
        std::size_t characters;
        bool cut;
    };
    // The byte 0x82 becomes two bytes of UTF-8, so a cap counted in bytes would cut the first row
    // at half its length. The last row requires that cut reports lost text, not input that would
    // have been dropped anyway.
    const std::vector<CapCase> cases = {
        {"exactly the cap", std::string(kMessageCap, '\x82'), kMessageCap, false},
        {"one over", std::string(kMessageCap + 1, 'x'), kMessageCap, true},
        {"controls after the cap cut nothing", std::string(kMessageCap, 'x') + "\x1b[0m\x07",
         kMessageCap, false},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.label);
        const CleanText clean = CleanMessage(c.cp437, TerminalCharset::kUtf8);
        EXPECT_EQ(clean.characters, c.characters);
        EXPECT_EQ(clean.cut, c.cut);
    }
    EXPECT_EQ(CleanMessage(std::string(kMessageCap, '\x82'), TerminalCharset::kUtf8).bytes.size(),
              2 * kMessageCap);
}

// Decodes one UTF-8 character at pos; nothing for an invalid or overlong sequence.
std::optional<char32_t> DecodeUtf8(const std::string& bytes, std::size_t& pos) {
    // The caller must pass a pos below the size of bytes.
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    // Continuation bytes (0x80-0xBF) cannot start a character, and 0xC0 and 0xC1 could only start
    // overlong forms, so they get length 0.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || pos + static_cast<std::size_t>(length) > bytes.size()) return std::nullopt;
    // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9, é.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length, this is the smallest code that needs that many bytes. E0 80 AF decodes to
    // 0x2F, below 0x800, and is refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    // pos moves only on success, so after a failure it still points at the offending lead byte.
    pos += static_cast<std::size_t>(length);
    return code;
}

// Besides C0, DEL and C1 this covers characters that show nothing themselves but change the text
// around them, such as zero-width marks, line separators and direction overrides. The ordinary
// blank is not among them.
bool IsControlOrFormat(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x605) ||
           c == 0x61C || c == 0x6DD || c == 0x70F || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB);
}

TEST(CleanMessage, NoByteValueCanBringInvalidOrControlText) {
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        const std::string out =
            CleanMessage(std::string(1, static_cast<char>(value)), TerminalCharset::kUtf8).bytes;
        for (std::size_t pos = 0; pos < out.size();) {
            const std::optional<char32_t> code = DecodeUtf8(out, pos);
            // This has to be an ASSERT: a failed decode leaves pos where it was, and the loop
            // would never end.
            ASSERT_TRUE(code.has_value());
            EXPECT_FALSE(IsControlOrFormat(*code)) << std::hex << static_cast<std::uint32_t>(*code);
        }
    }
}

// Continuation bytes count too, even inside valid UTF-8, because an 8-bit terminal looks at single
// bytes. The cast is needed where char is signed and such bytes would compare as negative.
bool HoldsC1Byte(const std::string& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80 && static_cast<unsigned char>(byte) <= 0x9F;
    });
}

// A terminal in an 8-bit character set takes 0x80-0x9F for controls (0x9B is CSI): every
// code page 437 character, in every character set SEND writes, comes out either as itself
// (when its form holds no such byte) or as one plain ASCII stand-in.
TEST(CleanMessage, NoCodePage437CharacterBringsAC1Byte) {
    int keptInUtf8 = 0;
    // kWholeUtf8 is left out because its output may hold these bytes; the loop at the end covers
    // it.
    for (const TerminalCharset charset : {TerminalCharset::kUtf8, TerminalCharset::kAscii}) {
        for (int value = 0x20; value < 0x100; ++value) {
            SCOPED_TRACE(::testing::Message() << "charset " << static_cast<int>(charset) << " byte "
                                              << std::hex << value);
            const auto byte = static_cast<unsigned char>(value);
            const std::string out =
                CleanMessage(std::string(1, static_cast<char>(byte)), charset).bytes;
            EXPECT_FALSE(HoldsC1Byte(out));
            if (value == ' ' || value == 0xFF) {
                EXPECT_EQ(out, "");  // a blank alone is no message
                continue;
            }
            std::string own;
            base::utf8::Append(own, Cp437ToUnicode(byte));
            const bool plain = !out.empty() && std::all_of(out.begin(), out.end(), [](char b) {
                return b > ' ' && b < 0x7F;
            });
            if (charset == TerminalCharset::kUtf8 && !HoldsC1Byte(own)) {
                EXPECT_EQ(out, own);
                ++keptInUtf8;
            } else {
                EXPECT_TRUE(plain) << ::testing::PrintToString(out);
            }
        }
    }
    EXPECT_EQ(keptInUtf8, 143);  // all but the 79 with such a byte, the blank and 255
    // On a line that reads UTF-8 every one of them is itself.
    for (int value = 0x21; value < 0xFF; ++value) {
        std::string own;
        base::utf8::Append(own, Cp437ToUnicode(static_cast<unsigned char>(value)));
        EXPECT_EQ(
            CleanMessage(std::string(1, static_cast<char>(value)), TerminalCharset::kWholeUtf8)
                .bytes,
            own)
            << std::hex << value;
    }
}

// Text from a shell may bring the C1 characters themselves and any character of Unicode.
TEST(CleanCharacters, UnicodeTextBringsNoC1ByteNorControl) {
    struct UnicodeCase {
        const char* label;
        std::u32string text;
        std::string shown;
    };
    // U+0085 is the one C1 control here that leaves a blank, being a line break, while its
    // neighbours vanish. A string opened by U+009D is swallowed up to its closing U+009C.
    const std::vector<UnicodeCase> cases = {
        {"kept as typed", U"café ±½ αδ", "café ±½ αδ"},
        {"C1 CSI and its parameters vanish", U"a\u009B2Jb", "ab"},
        {"C1 OSC up to ST", U"a\u009D0;title\u009Cb", "ab"},
        {"other C1 controls dropped", U"a\u0085\u0080\u008Db", "a b"},
        {"a snowman has C1 bytes in UTF-8", U"\u2603!", "?!"},
        {"a capital letter with one too gets its base letter", U"\u00C4rger", "Arger"},
        {"direction overrides and other format characters go", U"a\u202Eb\uFEFFc\u00ADd", "abcd"},
        {"Unicode spaces are blanks, one each", U"a\u3000\u00A0\u2003b", "a   b"},
    };
    for (const UnicodeCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string out = CleanCharacters(c.text, TerminalCharset::kUtf8).bytes;
        EXPECT_EQ(out, c.shown);
        EXPECT_FALSE(HoldsC1Byte(out));
    }
    // Each character is rendered alone, so no escape parsing or trimming can hide a bad form.
    for (char32_t c = 0x80; c < 0x3000; ++c) {
        EXPECT_FALSE(HoldsC1Byte(TerminalForm(c, TerminalCharset::kUtf8)))
            << std::hex << static_cast<std::uint32_t>(c);
    }
}

// The C library's converter is the reference for the upper half (it reads 0x7F as DEL,
// which a message must not carry, so that one differs on purpose).
TEST(Cp437Table, AgreesWithTheCLibraryConverter) {
    const iconv_t converter = iconv_open("UTF-8", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter here";
    for (int value = 0x80; value <= 0xFF; ++value) {
        // iconv advances both pointers and lowers both counts, so they are set up afresh for each
        // byte.
        char in = static_cast<char>(value);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft),
                  static_cast<std::size_t>(-1));
        std::string ours;
        base::utf8::Append(ours, Cp437ToUnicode(static_cast<unsigned char>(value)));
        // What was used of the buffer is its size less what is left: for é, 8 - 6 gives two bytes.
        EXPECT_EQ(ours, std::string(out, sizeof out - outLeft)) << std::hex << value;
    }
    iconv_close(converter);
}

TEST(PrintableName, ShowsOnlyPrintableAsciiAndIsCapped) {
    EXPECT_EQ(PrintableName("pts/3", 32), "pts/3");
    // Replacement goes byte by byte, so é in UTF-8 gives two question marks. Unlike in a message,
    // an escape sequence is not removed as a whole: only ESC is replaced and [1m stays visible.
    EXPECT_EQ(PrintableName("a b\x1b[1m\xC3\xA9", 32), "a?b?[1m??");
    EXPECT_EQ(PrintableName("abcdef", 4), "abcd");
}

}  // namespace
}  // namespace qw::netware
