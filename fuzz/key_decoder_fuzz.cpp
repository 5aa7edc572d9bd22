// The terminal input decoder on any bytes at any timing. The input is a list of records:
// a header byte, then the chunk it announces. Header bits 0-3 choose the gap before the
// chunk (around the Esc and sequence deadlines), bits 4-6 its length (1-8 bytes), bit 7
// that the host woke at the decoder's deadline first. The very first byte chooses the
// options: bit 0 the C locale's ASCII instead of UTF-8, bit 1 a few sequences from a terminal
// description, bit 2 one more of the input's own (a length byte, then that many bytes after an
// Esc). Pastes and their timing come from the bytes themselves.
#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/machine/keys.hpp"
#include "pc/terminal/key_decoder.hpp"
#include "tests/pc/terminal/keystroke_oracle.hpp"

namespace {

using qw::pc::InputEvent;
using qw::pc::KeyDecoder;
using qw::pc::Keystroke;

constexpr std::array<double, 16> kGaps = {0,   0.001, 0.01, 0.02, 0.034, 0.035, 0.036, 0.05,
                                          0.1, 0.29,  0.3,  0.31, 0.5,   1,     5,     100};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "key decoder: %s\n", what);
    std::abort();
}

// A letter key comes with the scan code of that key.
bool HasItsScan(const Keystroke& key) {
    const bool letter = (key.ch >= 'a' && key.ch <= 'z') || (key.ch >= 'A' && key.ch <= 'Z');
    return !letter || key.scan == qw::pc::keys::LetterScan(static_cast<char>(key.ch));
}

void Check(const std::vector<InputEvent>& events) {
    for (const InputEvent& event : events) {
        if (!qw::test::IsValidEvent(event)) Fail("an event no PC keyboard or mouse makes");
        if (const auto* key = std::get_if<Keystroke>(&event); key && !HasItsScan(*key)) {
            Fail("a letter without its scan code");
        }
    }
}

// Bytes that wait must have a deadline still ahead, or the host would wake without end.
void CheckDeadline(const KeyDecoder& decoder, double now) {
    const auto deadline = decoder.Deadline();
    if (deadline && *deadline <= now) Fail("a deadline that has passed and still waits");
}

void AddTerminalSequences(KeyDecoder& decoder) {
    namespace keys = qw::pc::keys;
    decoder.AddSequence("\x1b[11~", keys::F(1));
    decoder.AddSequence("\x1bOP", keys::F(1));
    decoder.AddSequence("\x1b[1~", keys::Home);
    decoder.AddSequence("\x1b[[A", keys::F(1));
    decoder.AddSequence("\x1b[Z", keys::ShiftTab);
}

// A terminal description may hold any sequence that starts with Esc.
std::size_t AddOwnSequence(KeyDecoder& decoder, const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t length = std::min<std::size_t>(data[0] % 8 + 1, size - 1);
    const std::string bytes = "\x1b" + std::string(reinterpret_cast<const char*>(data + 1), length);
    decoder.AddSequence(bytes, length % 2 ? qw::pc::keys::F(1) : qw::pc::keys::CtrlPgUp);
    return 1 + length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::setlocale(LC_CTYPE, (data[0] & 1) == 0 ? "C.UTF-8" : "C");
    KeyDecoder decoder;
    if ((data[0] & 2) != 0) AddTerminalSequences(decoder);

    std::size_t at = 1;
    if ((data[0] & 4) != 0) at += AddOwnSequence(decoder, data + at, size - at);

    double now = 0;
    while (at < size) {
        const std::uint8_t header = data[at++];
        const std::size_t length = std::min<std::size_t>(((header >> 4) & 7) + 1, size - at);
        const auto deadline = decoder.Deadline();
        if ((header & 0x80) != 0 && deadline) {
            now = std::max(now, *deadline);
            Check(decoder.Expire(now));
            CheckDeadline(decoder, now);
        }
        now += kGaps[header & 15];
        const std::string_view chunk(reinterpret_cast<const char*>(data + at), length);
        at += length;
        Check(decoder.Feed(chunk, now));
        CheckDeadline(decoder, now);
    }
    // Once nothing more comes, everything resolves.
    now += 1000;
    Check(decoder.Expire(now));
    if (decoder.Deadline()) Fail("bytes left waiting after every deadline");
    return 0;
}
