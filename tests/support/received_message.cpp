/*
 * Takes apart the bytes a terminal received and accepts them only if they have the exact layout of
 * one message. ParseReceived splits them into rows, gathers the header until it is complete, and
 * treats the rest as text. TextUnder builds on it and compares headers in squeezed form, so
 * neither the clock nor the row breaks matter.
 */
#include "tests/support/received_message.hpp"

#include <algorithm>
#include <iterator>
#include <regex>
#include <string_view>

namespace qw::test {
namespace {

constexpr std::string_view kIndent = "  ";

// The length is checked before the character after the indent is read. "  Hi" gives "Hi"; a row of
// the indent alone, or one with a third blank, gives nothing.
std::optional<std::string> Unindented(const std::string& row) {
    if (!row.starts_with(kIndent) || row.size() == kIndent.size() || row[kIndent.size()] == ' ') {
        return std::nullopt;
    }
    return row.substr(kIndent.size());
}

}  // namespace

// Blanks and breaks go first, so the clock is found even when a row break falls inside it: "at
// 12:34" becomes "at12:34", then "atHH:MM".
std::string SqueezedHeader(const std::string& header) {
    std::string squeezed;
    std::copy_if(header.begin(), header.end(), std::back_inserter(squeezed),
                 [](char c) { return c != ' ' && c != '\n'; });
    static const std::regex kClock("at[0-2][0-9]:[0-5][0-9]");
    return std::regex_replace(squeezed, kClock, "atHH:MM", std::regex_constants::format_first_only);
}

std::optional<ReceivedMessage> ParseReceived(const std::string& received) {
    if (!received.starts_with("\a\r\n") || !received.ends_with("\r\n")) return std::nullopt;
    std::vector<std::string> rows;
    for (std::size_t at = 3; at < received.size();) {
        // This always finds a row end, since the input was checked to end with CR LF.
        const std::size_t end = received.find("\r\n", at);
        rows.push_back(received.substr(at, end - at));
        at = end + 2;
    }
    if (rows.size() < 2 || !rows[0].starts_with("M")) return std::nullopt;
    ReceivedMessage message{rows[0], {}};
    // The header's " ..." may itself be broken over rows.
    const auto ended = [&message] { return SqueezedHeader(message.header).ends_with("..."); };
    std::size_t row = 1;
    for (; !ended() && row < rows.size(); ++row) {
        const std::optional<std::string> more = Unindented(rows[row]);
        if (!more) return std::nullopt;
        message.header += "\n" + *more;
    }
    // Rejects a header that never ended and one with no text after it.
    if (!ended() || row == rows.size() ||
        !SqueezedHeader(message.header).starts_with("Messagefrom")) {
        return std::nullopt;
    }
    for (; row < rows.size(); ++row) {
        std::optional<std::string> text = Unindented(rows[row]);
        // Splitting used CR LF pairs only, so a lone CR or LF could still be inside a row.
        if (!text || text->find_first_of("\r\n") != std::string::npos) return std::nullopt;
        message.rows.push_back(std::move(*text));
    }
    return message;
}

std::optional<std::string> TextUnder(const std::string& received, const std::string& expected) {
    const std::optional<ReceivedMessage> message = ParseReceived(received);
    if (!message || SqueezedHeader(message->header) != SqueezedHeader(expected)) {
        return std::nullopt;
    }
    std::string text;
    // Unindented refuses empty rows, so text is empty only before the first row and no separator
    // is lost.
    for (const std::string& row : message->rows) text += (text.empty() ? "" : "\n") + row;
    return text;
}

}  // namespace qw::test
