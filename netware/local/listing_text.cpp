/*
 * Decodes the bytes and passes each character alone through the terminal cleaning, so one that
 * would be dropped or replaced shows as a single "?".
 */
#include "netware/local/listing_text.hpp"

#include "base/cp437/utf8.hpp"
#include "netware/local/command_line_characters.hpp"
#include "netware/local/message_charset.hpp"
#include "netware/local/terminal_text.hpp"

namespace qw::netware {

std::string ListingText(std::string_view bytes, bool keepBlanks) {
    std::string text;
    for (const char32_t c : Utf8Characters(bytes)) {
        if (c == U' ' && keepBlanks) {
            text += ' ';
            continue;
        }
        std::string own;
        base::utf8::Append(own, c);
        // SEND's own cleaning of the one character: dropped, a stand-in, or itself.
        const CleanText written =
            CleanCharacters(std::u32string_view(&c, 1), TerminalCharset::kUtf8);
        // A real "?" equals its own cleaned form and stays; Utf8Characters has already made
        // malformed bytes "?".
        text += written.bytes == own ? own : "?";
    }
    return text;
}

}  // namespace qw::netware
