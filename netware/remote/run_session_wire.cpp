/*
 * Builds and reads the text messages of the session and the socket without keeping any state
 * between calls. TakeCounted and TakeServed are handed the bytes gathered so far and answer in one
 * of three ways: bad, not complete yet (nothing set, consumed 0), or complete, with consumed
 * telling how much they used. TakeServed reads its own status and leaves the length and output to
 * TakeCounted. DecodeRunResult instead needs the whole message at once and has no "not yet"
 * answer.
 */
#include "netware/remote/run_session_wire.hpp"

#include <charconv>
#include <vector>

namespace qw::netware {
namespace {

constexpr std::string_view kServedWord = "quillwire-served ";
constexpr std::string_view kRanWord = "ran ";
// Twelve characters stay far inside long long, so neither a number nor the sum of two can
// overflow. It also bounds how long a reader waits for the end of a number.
constexpr std::size_t kLongestNumber = 12;

// A decimal number without leading zeros, the whole of text.
std::optional<long long> Number(std::string_view text) {
    long long value = 0;
    if (text.empty() || text.size() > kLongestNumber || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    // The <= lets a trailing blank, or an empty line, yield an empty last word. Two blanks in a
    // row give an empty word too, which Number then refuses.
    for (std::size_t pos = 0; pos <= line.size();) {
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return words;
}

}  // namespace

Counted TakeCounted(std::string_view text, std::size_t cap) {
    Counted counted;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        // Up to 12 characters without LF may still become a length; a 13th rules that out.
        counted.bad = text.size() > kLongestNumber;
        return counted;
    }
    const std::optional<long long> length = Number(text.substr(0, end));
    // The cast turns a negative number into a huge one, so this comparison refuses it as well.
    if (!length || static_cast<unsigned long long>(*length) > cap) {
        counted.bad = true;
        return counted;
    }
    const auto size = static_cast<std::size_t>(*length);
    // "5\nhel" has 5 - 1 - 1 = 3 of its 5 bytes and waits; "5\nhello" is taken with consumed 1 + 1
    // + 5 = 7.
    if (text.size() - end - 1 < size) return counted;
    counted.bytes = std::string(text.substr(end + 1, size));
    counted.consumed = end + 1 + size;
    return counted;
}

std::string EncodeServed(int status, std::string_view output) {
    return std::string(kServedWord) + std::to_string(status) + " " + std::to_string(output.size()) +
           "\n" + std::string(output);
}

Served TakeServed(std::string_view text, std::size_t cap) {
    Served served;
    if (!text.starts_with(kServedWord)) {
        // A beginning such as "quill" may still grow into the word and is not bad; "quilt" is bad
        // at once.
        served.bad = text.size() >= kServedWord.size() || !kServedWord.starts_with(text);
        return served;
    }
    text.remove_prefix(kServedWord.size());
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        served.bad = text.size() > kLongestNumber;
        return served;
    }
    const std::optional<long long> status = Number(text.substr(0, blank));
    const Counted output = TakeCounted(text.substr(blank + 1), cap);
    // Tested before completeness, so a bad header is reported without waiting for the output.
    if (!status || *status > 255 || output.bad) {
        served.bad = true;
        return served;
    }
    if (!output.bytes) return served;
    served.status = static_cast<int>(*status);
    served.output = *output.bytes;
    // For "quillwire-served 0 3\nabc" this is 17 + 1 + 1 + 5 = 24, the whole message.
    served.consumed = kServedWord.size() + blank + 1 + output.consumed;
    return served;
}

std::string EncodeRunResult(const SshRun& run) {
    // A run without an exit status (-1) goes out as 255, the status of ssh's own failures.
    return std::string(kRanWord) + std::to_string(run.status < 0 ? 255 : run.status) + " " +
           (run.timedOut ? "1" : "0") + " " + std::to_string(run.out.size()) + " " +
           std::to_string(run.err.size()) + "\n" + run.out + run.err;
}

std::optional<SshRun> DecodeRunResult(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (!text.starts_with(kRanWord) || end == std::string_view::npos) return std::nullopt;
    const std::vector<std::string_view> words =
        Words(text.substr(kRanWord.size(), end - kRanWord.size()));
    if (words.size() != 4) return std::nullopt;
    const auto status = Number(words[0]), timedOut = Number(words[1]);
    const auto outSize = Number(words[2]), errSize = Number(words[3]);
    if (!status || !timedOut || !outSize || !errSize || *timedOut > 1) return std::nullopt;
    const std::string_view rest = text.substr(end + 1);
    // The two sizes must account for every byte left, so a cut-off or overlong message is refused.
    // "ran 0 0 2 1\nokx" gives out "ok" and err "x".
    if (static_cast<unsigned long long>(*outSize + *errSize) != rest.size()) return std::nullopt;
    SshRun run;
    run.started = true;
    run.status = static_cast<int>(*status);
    run.timedOut = *timedOut == 1;
    run.out = std::string(rest.substr(0, static_cast<std::size_t>(*outSize)));
    run.err = std::string(rest.substr(static_cast<std::size_t>(*outSize)));
    return run;
}

std::optional<std::size_t> PastLine(std::string_view text, std::string_view line) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find('\n', pos);
        // A last line without its LF may still grow, so it does not count as found even when it
        // matches so far.
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view found = text.substr(pos, end - pos);
        // Lines ended by CR LF match too; the returned position still counts the CR.
        if (found.ends_with('\r')) found.remove_suffix(1);
        if (found == line) return end + 1;
        pos = end + 1;
    }
    return std::nullopt;
}

}  // namespace qw::netware
