/*
 * Writes a request as a version line and three length-prefixed fields, and reads one back
 * strictly. Decoding first splits the frame by its lengths, each held to a cap, and only then
 * judges what the fields hold, so a request comes out whole or not at all. Encoding checks
 * nothing: its caller must already keep to the caps and rules that decoding enforces.
 */
#include "netware/remote/remote_frame.hpp"

#include <algorithm>

#include "base/cp437/utf8.hpp"

namespace qw::netware {
namespace {

// "bob" becomes "3", LF, "bob", LF. The length counts bytes, so a field may itself hold line
// feeds.
void AppendField(std::string& frame, std::string_view field) {
    frame += std::to_string(field.size());
    frame += '\n';
    frame += field;
    frame += '\n';
}

// Reads "LENGTH LF BYTES LF" at pos; false (with the reason) when it is not there whole.
bool TakeField(std::string_view frame, std::size_t& pos, std::size_t cap, std::string& field,
               std::string& problem) {
    const std::size_t end = frame.find('\n', pos);
    const std::string_view digits =
        frame.substr(pos, end == std::string_view::npos ? 0 : end - pos);
    // A missing LF leaves digits empty and is refused here too. Five digits at most keep stoul
    // from overflowing; "0" passes, "007" does not.
    const bool number = !digits.empty() && digits.size() <= 5 &&
                        digits.find_first_not_of("0123456789") == std::string_view::npos &&
                        (digits.size() == 1 || digits[0] != '0');
    if (!number) {
        problem = "bad field length";
        return false;
    }
    const std::size_t length = std::stoul(std::string(digits));
    if (length > cap) {
        problem = "field too long";
        return false;
    }
    pos = end + 1;
    // The size test must come first, as it keeps the index inside the frame. For "3", LF, "bob",
    // LF, pos is 2 and 4 bytes remain, just the 3 + 1 needed.
    if (frame.size() - pos < length + 1 || frame[pos + length] != '\n') {
        problem = "field cut short";
        return false;
    }
    field = std::string(frame.substr(pos, length));
    pos += length + 1;
    return true;
}

bool IsPlainName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name) {
        // Unsigned, so that bytes above 0x7F pass as part of a name; as negative chars they would
        // count as controls.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F || c == '/') return false;
    }
    return true;
}

// Printable ASCII without blank or "/": what a header can show as it is.
bool IsShownWhole(std::string_view part) {
    // Bytes beyond ASCII fail whether char is signed or not: negative ones at the first test,
    // large ones at the second.
    return !part.empty() && std::all_of(part.begin(), part.end(),
                                        [](char c) { return c > ' ' && c < 0x7F && c != '/'; });
}

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const base::utf8::Step step = base::utf8::Decode(text);
        if (step.kind != base::utf8::Step::Kind::Complete) return false;
        text.remove_prefix(step.length);
    }
    return true;
}

}  // namespace

bool IsAnswerAddress(std::string_view from) {
    // Splitting at the first slash is enough: "a/b/c" leaves "b/c" as the second part, which is
    // refused for its slash.
    const std::size_t slash = from.find('/');
    return from.size() <= kFrameFromCap && slash != std::string_view::npos &&
           IsShownWhole(from.substr(0, slash)) && IsShownWhole(from.substr(slash + 1));
}

std::string EncodeRequest(const RemoteRequest& request) {
    std::string frame(kSendFrameVersion);
    frame += '\n';
    AppendField(frame, request.name);
    AppendField(frame, request.message);
    AppendField(frame, request.from);
    return frame;
}

DecodedRequest DecodeRequest(std::string_view frame) {
    DecodedRequest decoded;
    // With the LF included, a longer version number that merely begins with the same digits does
    // not match.
    const std::string version = std::string(kSendFrameVersion) + "\n";
    if (!frame.starts_with(version)) {
        decoded.problem = "not a request this SEND knows";
        return decoded;
    }
    std::size_t pos = version.size();
    RemoteRequest request;
    if (!TakeField(frame, pos, kFrameNameCap, request.name, decoded.problem) ||
        !TakeField(frame, pos, kFrameMessageCap, request.message, decoded.problem) ||
        !TakeField(frame, pos, kFrameFromCap, request.from, decoded.problem)) {
        return decoded;
    }
    if (pos != frame.size()) {
        decoded.problem = "bytes after the request";
    } else if (!IsPlainName(request.name)) {
        decoded.problem = "bad recipient name";
    } else if (!IsUtf8(request.message)) {
        decoded.problem = "message is not UTF-8";
    } else if (!IsAnswerAddress(request.from)) {
        decoded.problem = "bad sender address";
    } else {
        // Set only after every check has passed, so a request is present exactly when problem is
        // empty.
        decoded.request = std::move(request);
    }
    return decoded;
}

}  // namespace qw::netware
