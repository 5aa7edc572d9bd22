// Input as a host finds it: keystrokes, the pointer and its buttons, and typed input that no
// PC key gives. A host hands it over through an InputSink; the machine is the one sink and
// applies it (Machine::Take), so no host writes into the machine.
#pragma once

#include <cstdint>
#include <variant>

namespace qw::pc {

// A keystroke as the BIOS keeps it: character code (0 for extended keys) and scan code.
// pasted marks a character of text the terminal pasted rather than a key pressed: only a text
// field takes it, and only as text.
struct Keystroke {
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
    bool pasted = false;
    friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// The pointer moved to a cell (1-based), a button went down or up there, or the wheel turned.
struct MouseEvent {
    enum class Kind { Press, Release, Move, Wheel };
    Kind kind = Kind::Move;
    int button = 0;  // 1 left, 2 right, 3 middle; 0 for a move with no button held
    int row = 1;
    int column = 1;
    int notches = 0;  // the wheel: towards the user positive, away negative
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// Typed input that no PC key gives: a character code page 437 lacks (and that has no plain
// letter to stand for it), bytes that are no character of the locale, control bytes in pasted
// text, or pasted text past the limit. The machine refuses it with a sound.
struct Refusal {
    friend bool operator==(const Refusal&, const Refusal&) = default;
};

using InputEvent = std::variant<Keystroke, MouseEvent, Refusal>;

// Where a host puts what it finds while it waits, in the order it came.
class InputSink {
  public:
    virtual void Take(const InputEvent& event) = 0;

  protected:
    ~InputSink() = default;
};

}  // namespace qw::pc
