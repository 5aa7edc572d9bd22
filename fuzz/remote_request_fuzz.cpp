// What a SEND on another host is given on its standard input: any bytes as a request; a
// request taken has its message read as UTF-8 and cleaned as that SEND does it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/cp437/utf8.hpp"
#include "netware/local/message_charset.hpp"
#include "netware/local/terminal_text.hpp"
#include "netware/remote/remote_frame.hpp"

namespace {

using qw::netware::TerminalCharset;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "remote request: %s\n", what);
    std::abort();
}

// Characters that must never reach a terminal: controls, line breaks, the format characters
// that reorder or hide text, and the noncharacters.
bool IsUnsafe(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xAD ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFDD0 && c <= 0xFDEF) ||
           (c & 0xFFFE) == 0xFFFE || (c >= 0xE0000 && c <= 0xE007F);
}

std::size_t CheckSafe(std::string_view text, TerminalCharset charset) {
    std::size_t characters = 0;
    while (!text.empty()) {
        const auto step = qw::base::utf8::Decode(text);
        if (step.kind != qw::base::utf8::Step::Kind::Complete) Fail("invalid UTF-8");
        if (IsUnsafe(step.character)) Fail("a control or invisible character");
        if (charset == TerminalCharset::kAscii && step.character >= 0x80) Fail("not ASCII");
        text.remove_prefix(step.length);
        ++characters;
    }
    return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    // A request taken is exactly what encoding its fields gives: nothing else gets through.
    const auto decoded = qw::netware::DecodeRequest(all);
    if (decoded.request) {
        if (qw::netware::EncodeRequest(*decoded.request) != all) Fail("a request not canonical");
        if (!decoded.problem.empty()) Fail("taken with a problem");
    } else if (decoded.problem.empty()) {
        Fail("refused without a reason");
    }

    if (!decoded.request) return 0;
    // The receiving header shows the reply address whole: printable ASCII only.
    for (const char c : decoded.request->from) {
        if (c <= ' ' || c >= 0x7F) Fail("a reply address a header cannot show whole");
    }
    // The name's length chooses the terminals' character set.
    const TerminalCharset charset =
        decoded.request->name.size() & 1 ? TerminalCharset::kAscii : TerminalCharset::kUtf8;
    const auto characters = qw::netware::DecodeMessage(decoded.request->message, "UTF-8");
    if (!characters) Fail("UTF-8 taken but not readable");
    const auto clean = qw::netware::CleanCharacters(*characters, charset);
    CheckSafe(clean.bytes, charset);
    const std::string whole = qw::netware::TerminalBytes(clean.text, TerminalCharset::kWholeUtf8);
    if (CheckSafe(whole, TerminalCharset::kWholeUtf8) != clean.characters)
        Fail("a wrong character count");
    if (clean.characters > qw::netware::kMessageCap) Fail("longer than the cap");
    return 0;
}
