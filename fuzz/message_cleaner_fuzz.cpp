// The SEND stand-in's message cleaning on any code page 437 text, and the line it makes
// for the receiving terminal from any sender fields. The first byte chooses the terminal's
// character set and a cap; the rest is split into the message and the sender's fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "netware/local/character_widths.hpp"
#include "netware/local/message_line.hpp"
#include "netware/local/terminal_text.hpp"

namespace {

using qw::netware::TerminalCharset;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "message cleaner: %s\n", what);
    std::abort();
}

// Unicode's format characters (general category Cf) that reorder, hide or join text.
bool IsFormatCharacter(char32_t c) {
    return c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD || c == 0x70F ||
           c == 0x8E2 || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0x1D173 && c <= 0x1D17A) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

bool IsControlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Decodes one strict UTF-8 character at `at` (shortest form, no surrogates, at most
// U+10FFFF); false when the bytes there are not one.
bool NextCharacter(std::string_view text, std::size_t& at, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size()) return false;
    c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return false;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    at += length;
    return true;
}

// Safe text for a terminal: valid UTF-8 of printable characters only (ASCII when asked),
// with no byte an 8-bit terminal takes for a C1 control unless its line reads UTF-8.
std::size_t CheckSafe(std::string_view text, TerminalCharset charset) {
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        if (charset != TerminalCharset::kWholeUtf8 && value >= 0x80 && value <= 0x9F)
            Fail("a byte from 0x80 to 0x9F");
    }
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        char32_t c = 0;
        if (!NextCharacter(text, at, c)) Fail("invalid UTF-8");
        if (IsControlCharacter(c)) Fail("a control character");
        if (IsFormatCharacter(c)) Fail("a format character");
        if (charset == TerminalCharset::kAscii && c >= 0x80) Fail("not ASCII");
    }
    return characters;
}

// The columns a row takes as a terminal that reads UTF-8 draws it (the row is valid UTF-8).
int DrawnWidth(std::string_view row) {
    int drawn = 0;
    for (std::size_t at = 0; at < row.size();) {
        char32_t c = 0;
        if (!NextCharacter(row, at, c)) Fail("invalid UTF-8");
        drawn += qw::netware::DrawnColumns(c);
    }
    return drawn;
}

// Takes the next field: up to a byte 0x00 (which the fields cannot hold otherwise).
std::string_view Field(std::string_view& rest) {
    const std::size_t end = rest.find('\0');
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const TerminalCharset charset = data[0] & 1 ? TerminalCharset::kAscii : TerminalCharset::kUtf8;
    const std::size_t cap = data[0] & 2 ? data[0] >> 2 : qw::netware::kMessageCap;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view message = Field(rest);

    const auto clean = qw::netware::CleanMessage(message, charset, cap);
    CheckSafe(clean.bytes, charset);
    const std::string whole = qw::netware::TerminalBytes(clean.text, TerminalCharset::kWholeUtf8);
    if (CheckSafe(whole, TerminalCharset::kWholeUtf8) != clean.characters)
        Fail("a wrong character count");
    if (clean.characters > cap) Fail("longer than the cap");
    if (!clean.text.empty() && (clean.text.front() == U' ' || clean.text.back() == U' '))
        Fail("a blank at an end");

    const qw::netware::Sender sender{std::string(Field(rest)), std::string(Field(rest)),
                                     std::string(Field(rest)), std::string(Field(rest))};
    const int columns = static_cast<int>(cap);  // any width, 0 (unknown) included
    const std::string line = qw::netware::MessageLine(sender, Field(rest), clean.bytes, columns);
    // The line is the bell and CR LF, then rows of safe text, every row but the header's
    // first indented with no blank after the indent, and CR LF: nothing else reaches the
    // terminal, and only the header's first row starts at the start of a row.
    constexpr std::string_view kHead = "\a\r\n";
    constexpr std::string_view kTail = "\r\n";
    constexpr std::string_view kIndent = qw::netware::kIndent;
    if (!line.starts_with(kHead) || !line.ends_with(kTail)) Fail("a line not framed as one");
    std::string_view body =
        std::string_view(line).substr(kHead.size(), line.size() - kHead.size() - kTail.size());
    // Counted as the terminal draws it, no row reaches its last column.
    const int usable = (columns > 0 ? columns : qw::netware::kAssumedColumns) - 1;
    const bool wideEnough = qw::netware::WideEnough(columns);
    std::string squeezed;  // the rows without their blanks: the header comes first
    int rows = 0;
    for (;;) {
        const std::size_t end = body.find("\r\n");
        const std::string_view row = body.substr(0, end);
        CheckSafe(row, charset);
        for (const char c : row) {
            if (c != ' ') squeezed += c;
        }
        if (wideEnough && DrawnWidth(row) > usable) Fail("a row the terminal would wrap");
        ++rows;
        if (end == std::string_view::npos) {
            if (!squeezed.starts_with("Messagefrom")) Fail("no header first");
            if (rows < 2) Fail("no row of text under the header");
            return 0;
        }
        body.remove_prefix(end + 2);
        if (!body.starts_with(kIndent)) Fail("a further row not indented");
        const bool blankAfterIndent = body.size() > kIndent.size() && body[kIndent.size()] == ' ';
        if (blankAfterIndent) Fail("a blank after the indent");
    }
}
