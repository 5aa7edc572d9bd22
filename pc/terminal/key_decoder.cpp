#include "pc/terminal/key_decoder.hpp"

#include <array>
#include <cwchar>
#include <utility>

#include "base/cp437/cp437.hpp"
#include "pc/machine/keys.hpp"

// The C library's wide characters are Unicode code points (as on every glibc system).
#ifndef __STDC_ISO_10646__
#error "wide characters must be ISO 10646 code points"
#endif

namespace qw::pc {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// The control bytes that are not Ctrl with a letter.
struct ControlByte {
    unsigned char byte;
    Keystroke key;
};
constexpr std::array<ControlByte, 10> kControlBytes = {{
    {0x00, keys::Extended(3)},  // Ctrl-@
    {0x08, keys::Backspace},
    {0x7F, keys::Backspace},
    {0x09, keys::Tab},
    {0x0A, keys::Enter},
    {0x0D, keys::Enter},
    {0x1C, {28, 43}},  // Ctrl-Backslash
    {0x1D, {29, 27}},  // Ctrl-]
    {0x1E, {30, 7}},   // Ctrl-^
    {0x1F, {31, 12}},  // Ctrl-_
}};

// A control byte as the PC keyboard gives it.
Keystroke ControlKey(unsigned char byte) {
    for (const ControlByte& entry : kControlBytes)
        if (entry.byte == byte) return entry.key;
    return keys::Ctrl(static_cast<char>('A' + byte - 1));
}

// A letter the code page lacks stands as its plain letter where it has one (z for z with a
// dot above).
std::optional<Keystroke> TypedCharacter(char32_t character) {
    auto code = base::cp437::FromUnicode(character);
    if (!code) code = base::cp437::PlainLetter(character);
    if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
    if (*code == ' ') return keys::Space;
    return keys::Char(*code);
}

bool IsShortWait(std::string_view pending) {
    return pending == "\x1b" || pending == "\x1bO" || pending == "\x1b\x1b";
}

// Mouse button numbers of the report's low bits (0 left, 1 middle, 2 right, 3 none), as the
// driver numbers them (1 left, 2 right, 3 middle).
constexpr std::array<int, 4> kButtonOfLowBits = {1, 3, 2, 0};

int ButtonOfCode(int code) {
    return kButtonOfLowBits[static_cast<std::size_t>(code & 3)];
}

}  // namespace

void KeyDecoder::AddSequence(std::string_view bytes, Keystroke key) {
    if (bytes.size() < 2 || bytes[0] != kEsc || bytes.size() > kMaxSequenceLength) return;
    sequences_[std::string(bytes)] = key;
}

std::optional<double> KeyDecoder::Deadline() const {
    if (inPaste_) return pasteSince_ + options_.pasteSeconds;
    if (pending_.empty()) return std::nullopt;
    double wait = IsShortWait(pending_) ? options_.escapeSeconds : options_.sequenceSeconds;
    return pendingSince_ + wait;
}

std::vector<InputEvent> KeyDecoder::Feed(std::string_view bytes, double now) {
    std::vector<InputEvent> out = Expire(now);
    if (bytes.empty()) return out;
    if (pending_.empty()) pendingSince_ = now;
    if (inPaste_) pasteSince_ = now;
    pending_.append(bytes);
    Drain(out, now, false);
    return out;
}

std::vector<InputEvent> KeyDecoder::Expire(double now) {
    std::vector<InputEvent> out;
    auto deadline = Deadline();
    if (deadline && now >= *deadline) Drain(out, now, true);
    return out;
}

// Stale: nothing more came in time, so what waits is resolved, and a paste whose end mark
// never came ends with what it has.
void KeyDecoder::Drain(std::vector<InputEvent>& out, double now, bool stale) {
    while (!pending_.empty()) {
        Item item = inPaste_ ? NextPasted(stale) : Next(stale);
        if (item.length == 0) break;
        Take(item, out, now);
        pending_.erase(0, item.length);
        pendingSince_ = now;
    }
    if (stale && inPaste_) EndPaste(out);
}

std::vector<ModeReport> KeyDecoder::TakeModeReports() {
    return std::exchange(modeReports_, {});
}

void KeyDecoder::Take(const Item& item, std::vector<InputEvent>& out, double now) {
    using Mark = Item::Mark;
    switch (item.mark) {
        case Mark::PasteStart:
            inPaste_ = true;
            pasteSince_ = now;
            return;
        case Mark::PasteEnd:
            EndPaste(out);
            return;
        case Mark::LineBreak:
            pasteBreak_ = true;
            return;
        case Mark::ModeAnswer:  // its bytes still wait at the front
            if (auto mode = ParseEscape(std::string_view(pending_).substr(0, item.length)).mode)
                modeReports_.push_back(*mode);
            return;
        case Mark::Refused:
            if (inPaste_) {
                pasteRefused_ = true;
            } else {
                out.emplace_back(Refusal{});
            }
            return;
        case Mark::None:
            break;
    }
    if (item.key && inPaste_) {
        AddPasted(*item.key);
    } else if (item.key) {
        out.emplace_back(*item.key);
    }
    if (item.mouse) AddMouse(out, *item.mouse);
}

// Line breaks (and tabs) between pasted text become one blank; at its end they are dropped.
void KeyDecoder::AddPasted(Keystroke key) {
    const bool blankFirst = pasteBreak_ && !paste_.empty();
    pasteBreak_ = false;
    if (paste_.size() + (blankFirst ? 2 : 1) > kPasteLimit) {
        pasteRefused_ = true;
        return;
    }
    if (blankFirst) paste_.push_back(keys::Pasted(' '));
    key.pasted = true;
    paste_.push_back(key);
}

void KeyDecoder::EndPaste(std::vector<InputEvent>& out) {
    for (const Keystroke& key : paste_) out.emplace_back(key);
    if (pasteRefused_) out.emplace_back(Refusal{});
    inPaste_ = false;
    paste_.clear();
    pasteBreak_ = false;
    pasteRefused_ = false;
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
    if (s.mode) item.mark = Item::Mark::ModeAnswer;
    if (bytes.substr(0, s.length) == kPasteStart) {
        item.key.reset();
        item.mark = Item::Mark::PasteStart;
        return item;
    }
    if (!s.mouse) {
        auto known = sequences_.find(bytes.substr(0, s.length));
        if (known != sequences_.end()) item.key = known->second;
    }
    return item;
}

// A character beyond ASCII, in the locale's character set: the C library reads it (and the
// bytes after its first, which in some sets may look like ASCII).
KeyDecoder::Item KeyDecoder::NextCharacter(bool stale) const {
    const auto refused = [](std::size_t length) {
        return Item{length, std::nullopt, std::nullopt, Item::Mark::Refused};
    };
    wchar_t wide = 0;
    std::mbstate_t state{};
    const std::size_t used = std::mbrtowc(&wide, pending_.data(), pending_.size(), &state);
    if (used == static_cast<std::size_t>(-2)) return stale ? refused(pending_.size()) : Item{};
    if (used == static_cast<std::size_t>(-1) || used == 0 || used > pending_.size())
        return refused(1);
    const auto key = TypedCharacter(static_cast<char32_t>(wide));
    if (!key) return refused(used);
    return {used, key, std::nullopt};
}

// Pasted bytes are text: no key sequences, only the end mark.
KeyDecoder::Item KeyDecoder::NextPasted(bool stale) const {
    const auto byte = static_cast<unsigned char>(pending_[0]);
    const auto mark = [](std::size_t length, Item::Mark kind) {
        return Item{length, std::nullopt, std::nullopt, kind};
    };
    if (byte == kEsc) {
        if (pending_.starts_with(kPasteEnd)) return mark(kPasteEnd.size(), Item::Mark::PasteEnd);
        if (!stale && kPasteEnd.starts_with(pending_)) return {};
        return mark(1, Item::Mark::Refused);
    }
    if (byte == '\r' || byte == '\n' || byte == '\t') return mark(1, Item::Mark::LineBreak);
    if (byte < 0x20 || byte == 0x7F) return mark(1, Item::Mark::Refused);
    if (byte < 0x80) return {1, keys::Pasted(byte), std::nullopt};
    return NextCharacter(stale);
}

void KeyDecoder::AddMouse(std::vector<InputEvent>& out, const MouseReport& report) {
    MouseEvent event;
    event.row = report.row;
    event.column = report.column;
    // The wheel's two directions (64 away, 65 towards the user); its sideways turns and the
    // extra buttons mean nothing here.
    if ((report.code & (64 | 128)) != 0) {
        const int low = report.code & 3;
        if ((report.code & 128) != 0 || low > 1 || report.release) return;
        event.kind = MouseEvent::Kind::Wheel;
        event.notches = low == 0 ? -1 : 1;
        out.emplace_back(event);
        return;
    }
    int button = ButtonOfCode(report.code);
    bool motion = (report.code & 32) != 0;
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
