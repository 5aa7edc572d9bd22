// Turns the bytes a terminal sends into PC keystrokes and mouse events. A pure function of
// the bytes it is fed, the times it is told and the C library's character conversion of the
// process's locale (LC_CTYPE): an Esc with nothing after it for a short while is the Esc key;
// with more after it, the start of a key's sequence. Text the terminal pastes between the
// bracketed-paste marks comes out whole at its end, as characters flagged pasted.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/machine/input.hpp"
#include "pc/terminal/escape_sequences.hpp"

namespace qw::pc {

class KeyDecoder {
  public:
    struct Options {
        double escapeSeconds = 0.035;  // a lone Esc waits this long for more
        double sequenceSeconds = 0.3;  // an unfinished sequence waits this long
        double pasteSeconds = 2.0;     // a paste whose end mark does not come ends this long
                                       // after its last byte
    };
    // The most characters one paste delivers; the rest is refused.
    static constexpr std::size_t kPasteLimit = 4096;

    KeyDecoder() : KeyDecoder(Options{}) {}
    explicit KeyDecoder(Options options) : options_(options) {}

    // A sequence this terminal sends for a key, from its terminal description. It must start
    // with Esc; where it spans exactly what the shape-based reading takes, it wins.
    void AddSequence(std::string_view bytes, Keystroke key);

    // Bytes that arrived at time `now` (seconds, any steady clock). Returns what they
    // complete; an unfinished sequence waits for more bytes or for its deadline.
    std::vector<InputEvent> Feed(std::string_view bytes, double now);
    // Resolves what has waited past its deadline (a lone Esc becomes the Esc key).
    std::vector<InputEvent> Expire(double now);
    // When the bytes waiting must be resolved; nothing when none wait.
    std::optional<double> Deadline() const;
    // The terminal's answers about its modes that came since the last call: what the screen
    // asked, taken out of the keys.
    std::vector<ModeReport> TakeModeReports();

  private:
    struct Item {
        enum class Mark { None, Refused, PasteStart, PasteEnd, LineBreak, ModeAnswer };
        std::size_t length = 0;  // 0: the bytes so far are unfinished
        std::optional<Keystroke> key;
        std::optional<MouseReport> mouse;
        Mark mark = Mark::None;
    };
    Item Next(bool stale) const;
    Item NextEscape(bool stale) const;
    Item NextCharacter(bool stale) const;
    Item NextPasted(bool stale) const;
    void Drain(std::vector<InputEvent>& out, double now, bool stale);
    void Take(const Item& item, std::vector<InputEvent>& out, double now);
    void AddMouse(std::vector<InputEvent>& out, const MouseReport& report);
    void AddPasted(Keystroke key);
    void EndPaste(std::vector<InputEvent>& out);

    Options options_;
    std::map<std::string, Keystroke, std::less<>> sequences_;
    std::string pending_;
    double pendingSince_ = 0;
    std::vector<ModeReport> modeReports_;
    int heldButtons_ = 0;  // bit per button (1 << button), for reports that do not say which

    // Between the paste marks: the characters so far, and what they still owe.
    bool inPaste_ = false;
    double pasteSince_ = 0;  // when the paste's last bytes came
    std::vector<Keystroke> paste_;
    bool pasteBreak_ = false;    // a line break waits to become one blank before more text
    bool pasteRefused_ = false;  // something of it was refused
};

}  // namespace qw::pc
