// Turns the bytes a terminal sends into PC keystrokes and mouse events. A pure function of
// the bytes it is fed and the times it is told: an Esc with nothing after it for a short
// while is the Esc key; with more after it, the start of a key's sequence.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/machine.hpp"
#include "platform/terminal/escape_sequences.hpp"

namespace qw::pc {

struct MouseEvent {
    enum class Kind { Press, Release, Move };
    Kind kind = Kind::Move;
    int button = 0;  // 1 left, 2 right, 3 middle; 0 for a move with no button held
    int row = 1;     // terminal cell, 1-based
    int column = 1;
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

using InputEvent = std::variant<Keystroke, MouseEvent>;

class KeyDecoder {
  public:
    struct Options {
        bool utf8 = true;              // else bytes above 127 are Latin-1
        double escapeSeconds = 0.035;  // a lone Esc waits this long for more
        double sequenceSeconds = 0.3;  // an unfinished sequence waits this long
    };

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

  private:
    struct Item {
        std::size_t length = 0;  // 0: the bytes so far are unfinished
        std::optional<Keystroke> key;
        std::optional<MouseReport> mouse;
    };
    Item Next(bool stale) const;
    Item NextEscape(bool stale) const;
    Item NextCharacter(bool stale) const;
    void Drain(std::vector<InputEvent>& out, double now, bool stale);
    void AddMouse(std::vector<InputEvent>& out, const MouseReport& report);

    Options options_;
    std::map<std::string, Keystroke, std::less<>> sequences_;
    std::string pending_;
    double pendingSince_ = 0;
    int heldButtons_ = 0;  // bit per button (1 << button), for reports that do not say which
};

}  // namespace qw::pc
