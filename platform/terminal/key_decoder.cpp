/*
 * Collects terminal bytes in pending_ and cuts keys and mouse events off its front. Feed first
 * expires overdue bytes, then appends the new ones and drains; Drain takes one item at a time from
 * Next, which branches on the first byte. An item of length 0 stops the loop and leaves the bytes
 * waiting. The caller has to call Expire once Deadline has passed, or a lone Esc stays unseen
 * until the next Feed.
 */
#include "platform/terminal/key_decoder.hpp"

#include "platform/keys.hpp"
#include "platform/terminal/cp437.hpp"
#include "platform/terminal/utf8.hpp"

namespace qw::pc {

namespace {

constexpr char kEsc = '\x1b';

// A control byte as the PC keyboard gives it.
Keystroke ControlKey(unsigned char byte) {
    switch (byte) {
        case 0x00:
            return keys::Extended(3);  // Ctrl-@
        case 0x08:
        case 0x7F:
            return keys::Backspace;
        case 0x09:
            return keys::Tab;
        case 0x0A:
        case 0x0D:
            return keys::Enter;
        case 0x1C:
            return {28, 43};  // Ctrl-Backslash
        case 0x1D:
            return {29, 27};  // Ctrl-]
        case 0x1E:
            return {30, 7};  // Ctrl-^
        case 0x1F:
            return {31, 12};  // Ctrl-_
        default:
            // 0x01 gives 'A' and 0x1A gives 'Z'. 0x1B never gets here, since Next sends it to
            // NextEscape.
            return keys::Ctrl(static_cast<char>('A' + byte - 1));
    }
}

std::optional<Keystroke> TypedCharacter(char32_t character) {
    auto code = cp437::FromUnicode(character);
    if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
    if (*code == ' ') return keys::Space;
    return keys::Char(*code);
}

bool IsShortWait(std::string_view pending) {
    return pending == "\x1b" || pending == "\x1bO" || pending == "\x1b\x1b";
}

// Mouse button numbers of the report's low bits: left, middle, right.
int ButtonOfCode(int code) {
    // The report counts middle before right, MouseEvent the other way round. Low bits of 3 mean no
    // button: code 34 is 32 + 2, a move with the right button (2), while 35 is a move with none
    // (0).
    switch (code & 3) {
        case 0:
            return 1;
        case 1:
            return 3;
        case 2:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

void KeyDecoder::AddSequence(std::string_view bytes, Keystroke key) {
    // A lone Esc is refused too, so no entry can replace the one-byte reading of the Esc key.
    if (bytes.size() < 2 || bytes[0] != kEsc || bytes.size() > kMaxSequenceLength) return;
    sequences_[std::string(bytes)] = key;
}

std::optional<double> KeyDecoder::Deadline() const {
    if (pending_.empty()) return std::nullopt;
    // The start stays put while the length of the wait follows what is pending. With the defaults,
    // Esc at 10.0 is due at 10.035; if '[' joins at 10.02, the pair is due at 10.3.
    double wait = IsShortWait(pending_) ? options_.escapeSeconds : options_.sequenceSeconds;
    return pendingSince_ + wait;
}

std::vector<InputEvent> KeyDecoder::Feed(std::string_view bytes, double now) {
    // Must come before the append: bytes arriving after the deadline would otherwise join an Esc
    // that was pressed on its own.
    std::vector<InputEvent> out = Expire(now);
    if (bytes.empty()) return out;
    if (pending_.empty()) pendingSince_ = now;
    pending_.append(bytes);
    Drain(out, now, false);
    return out;
}

std::vector<InputEvent> KeyDecoder::Expire(double now) {
    std::vector<InputEvent> out;
    auto deadline = Deadline();
    // Stale holds for the whole drain, so bytes behind the overdue item are resolved as well
    // instead of starting a new wait.
    if (deadline && now >= *deadline) Drain(out, now, true);
    return out;
}

void KeyDecoder::Drain(std::vector<InputEvent>& out, double now, bool stale) {
    while (!pending_.empty()) {
        Item item = Next(stale);
        if (item.length == 0) break;
        // An item may carry neither key nor mouse, as for a character with no PC code; its bytes
        // are still consumed.
        if (item.key) out.emplace_back(*item.key);
        if (item.mouse) AddMouse(out, *item.mouse);
        pending_.erase(0, item.length);
        // What remains is timed from now. Otherwise an Esc that came in behind the end of an older
        // sequence would inherit that sequence's age and could expire at once.
        pendingSince_ = now;
    }
}

KeyDecoder::Item KeyDecoder::Next(bool stale) const {
    auto byte = static_cast<unsigned char>(pending_[0]);
    if (byte == kEsc) return NextEscape(stale);
    if (byte < 0x20 || byte == 0x7F) return {1, ControlKey(byte), std::nullopt};
    if (byte == ' ') return {1, keys::Space, std::nullopt};
    if (byte < 0x80) return {1, keys::Char(byte), std::nullopt};
    return NextCharacter(stale);
}

KeyDecoder::Item KeyDecoder::NextEscape(bool stale) const {
    std::string_view bytes = pending_;
    Sequence s = ParseEscape(bytes);
    if (s.status == Sequence::Status::Incomplete) {
        if (!stale) return {};
        s = ResolveStale(bytes);
    }
    Item item{s.length, s.key, s.mouse};
    if (!s.mouse) {
        auto known = sequences_.find(bytes.substr(0, s.length));
        if (known != sequences_.end()) item.key = known->second;
    }
    return item;
}

KeyDecoder::Item KeyDecoder::NextCharacter(bool stale) const {
    if (!options_.utf8)
        return {1, TypedCharacter(static_cast<unsigned char>(pending_[0])), std::nullopt};
    auto step = utf8::Decode(pending_);
    switch (step.kind) {
        case utf8::Step::Kind::Incomplete:
            if (!stale) return {};
            return {pending_.size(), std::nullopt, std::nullopt};
        case utf8::Step::Kind::Invalid:
            // Skips a single byte, so decoding can pick up again at the very next one.
            return {1, std::nullopt, std::nullopt};
        case utf8::Step::Kind::Complete:
            break;
    }
    return {step.length, TypedCharacter(step.character), std::nullopt};
}

void KeyDecoder::AddMouse(std::vector<InputEvent>& out, const MouseReport& report) {
    if (report.code & (64 | 128)) return;  // wheel and extra buttons: the PC mouse has none
    MouseEvent event;
    event.row = report.row;
    event.column = report.column;
    int button = ButtonOfCode(report.code);
    bool motion = (report.code & 32) != 0;
    // Tested before release, because an old-form move with no button (35) has the same low bits as
    // an old-form release (3).
    if (motion) {
        event.kind = MouseEvent::Kind::Move;
        event.button = button;
        out.emplace_back(event);
        return;
    }
    bool release = report.sgr ? report.release : button == 0;
    if (!release) {
        if (button == 0) return;
        heldButtons_ |= 1 << button;
        event.kind = MouseEvent::Kind::Press;
        event.button = button;
        out.emplace_back(event);
        return;
    }
    // A release that names its button releases that one; the old form names none.
    event.kind = MouseEvent::Kind::Release;
    // With left and right held the mask is 2 + 4 = 6, and an old-form release gives two Release
    // events and leaves 0. A named button is released even if its press was never seen.
    for (int b = 1; b <= 3; ++b) {
        bool named = report.sgr && button == b;
        bool held = (heldButtons_ & (1 << b)) != 0;
        if (named || ((!report.sgr || button == 0) && held)) {
            event.button = b;
            out.emplace_back(event);
            heldButtons_ &= ~(1 << b);
        }
    }
}

}  // namespace qw::pc
