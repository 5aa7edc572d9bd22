// Cleaning a message for someone else's terminal, and the code page 437 table under it.
#include "netware/terminal_text.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "netware/cp437.hpp"

namespace qw::netware {
namespace {

struct CleanCase {
    const char* label;
    std::string cp437;
    std::string shown;
};

TEST(CleanMessage, KeepsTextAndDropsEveryControl) {
    // Inputs are code page 437 bytes and results are UTF-8. An unfinished CSI ends at the first
    // byte that cannot belong to it, and that byte is still handled: in "ESC[12\nb" the newline
    // becomes a blank. An unfinished OSC instead takes everything to the end. 0x9B is a printable
    // cent sign in this code page, so "2J" after it stays text. Some literals are split because a
    // hex escape would swallow a following letter such as b.
    const std::vector<CleanCase> cases = {
        {"plain ASCII", "Meet at 3", "Meet at 3"},
        {"255 is a blank",
         "a\xFF"
         "b",
         "a b"},
        {"tab, CR and LF become blanks", "a\tb\rc\nd", "a b c d"},
        {"other C0 controls are dropped",
         "a\x01\x07\x08\x0b\x0c\x0e\x1f"
         "b",
         "ab"},
        {"127 is the house sign, not DEL", "\x7f", "⌂"},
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
        {"UTF-8 of a direction override stays three letters", "\xE2\x80\xAE", "ΓÇ«"},
        {"frame characters", "\xDA\xC4\xBF", "┌─┐"},
    };
    for (const CleanCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CleanMessage(c.cp437, TerminalCharset::kUtf8).bytes, c.shown);
    }
}

TEST(CleanMessage, AsciiTerminalsGetQuestionMarks) {
    // 0x82 (é) and 0xC4 (a frame line) have no ASCII form here and become question marks, but 0xFF
    // is a blank and stays one: "Caf? ?!".
    EXPECT_EQ(CleanMessage("Caf\x82\xFF\xC4!", TerminalCharset::kAscii).bytes, "Caf? ?!");
    EXPECT_EQ(CharsetFromSetting("ascii"), TerminalCharset::kAscii);
    EXPECT_EQ(CharsetFromSetting("UTF-8"), TerminalCharset::kUtf8);
    // An unknown or missing setting falls back to UTF-8.
    EXPECT_EQ(CharsetFromSetting("KOI8-R"), TerminalCharset::kUtf8);
    EXPECT_EQ(CharsetFromSetting(nullptr), TerminalCharset::kUtf8);
}

TEST(CleanMessage, CapCountsCharactersNotBytes) {
    struct CapCase {
        const char* label;
        std::string cp437;
        std::size_t characters;
        bool cut;
    };
    // 0xC4 takes three bytes in UTF-8, so a cap that counted bytes would cut the first case at a
    // third of its length. In the last case the bytes past the cap are all removed by cleaning, so
    // no text is lost and cut must stay false.
    const std::vector<CapCase> cases = {
        {"exactly the cap", std::string(kMessageCap, '\xC4'), kMessageCap, false},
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
    EXPECT_EQ(CleanMessage(std::string(kMessageCap, '\xC4'), TerminalCharset::kUtf8).bytes.size(),
              3 * kMessageCap);
}

// Decodes one UTF-8 character at pos; nothing for an invalid or overlong sequence.
std::optional<char32_t> DecodeUtf8(const std::string& bytes, std::size_t& pos) {
    // The caller must keep pos inside the string. pos moves only on success, so a caller that
    // loops has to stop when nothing is returned.
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    // Leads 0x80 to 0xC1 get length 0: they are continuation bytes, or could only start an
    // overlong two-byte form.
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || pos + static_cast<std::size_t>(length) > bytes.size()) return std::nullopt;
    // The shift leaves just the payload bits of the lead: 0x0F for three bytes, 0x1F for two. For
    // E2 8C 82 the code goes 0x2, 0x8C, 0x2302, which is the house sign.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by sequence length, this is the smallest code that needs that many bytes. E0 80 AF
    // decodes to 0x2F, below 0x800, and is refused as overlong. The last test refuses surrogates,
    // such as ED A0 80 for 0xD800.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    pos += static_cast<std::size_t>(length);
    return code;
}

bool IsControlOrFormat(char32_t c) {
    // Besides the C0 and C1 controls and DEL, this lists characters that print nothing themselves
    // but can alter the text around them, such as the soft hyphen, zero-width characters,
    // direction overrides and the byte order mark. The ordinary space 0x20 and the no-break space
    // 0xA0 are not in it.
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
        // A byte that is dropped, such as 0x1B, gives empty output, and the loop body never runs;
        // that counts as a pass.
        for (std::size_t pos = 0; pos < out.size();) {
            const std::optional<char32_t> code = DecodeUtf8(out, pos);
            // This has to be an ASSERT: after a failed decode pos has not moved, and going on
            // would loop for ever.
            ASSERT_TRUE(code.has_value());
            EXPECT_FALSE(IsControlOrFormat(*code)) << std::hex << static_cast<std::uint32_t>(*code);
        }
    }
}

// The C library's converter is the reference for the upper half (it reads 0x7F as DEL,
// which a message must not carry, so that one differs on purpose).
TEST(Cp437Table, AgreesWithTheCLibraryConverter) {
    const iconv_t converter = iconv_open("UTF-8", "CP437");
    // iconv_open reports failure as -1 cast to its handle type, not as null. The skip leaves the
    // test before the bad handle is used.
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter here";
    for (int value = 0x80; value <= 0xFF; ++value) {
        char in = static_cast<char>(value);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        // iconv advances the pointers and lowers the counts, so they are set up anew for each
        // byte. What outLeft lost is the length written: a three-byte character leaves 5 of 8.
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft),
                  static_cast<std::size_t>(-1));
        std::string ours;
        AppendUtf8(ours, Cp437ToUnicode(static_cast<unsigned char>(value)));
        EXPECT_EQ(ours, std::string(out, sizeof out - outLeft)) << std::hex << value;
    }
    iconv_close(converter);
}

TEST(PrintableName, ShowsOnlyPrintableAsciiAndIsCapped) {
    EXPECT_EQ(PrintableName("pts/3", 32), "pts/3");
    // Replacement goes by byte, so é in UTF-8 gives two question marks. The space is replaced too,
    // while the "[1m" after ESC is printable and stays.
    EXPECT_EQ(PrintableName("a b\x1b[1m\xC3\xA9", 32), "a?b?[1m??");
    // Text over the limit is cut without any mark to show it.
    EXPECT_EQ(PrintableName("abcdef", 4), "abcd");
}

}  // namespace
}  // namespace qw::netware
