// Printing and feeding helpers for the key decoder tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "pc/terminal/key_decoder.hpp"
#include "tests/support/keystroke_printer.hpp"

namespace qw::pc {

inline void PrintTo(const Refusal&, std::ostream* os) {
    *os << "Refusal";
}

inline void PrintTo(const MouseEvent& event, std::ostream* os) {
    // Indexed by the numeric value of the kind, so the names must stand in the enum's order; a
    // kind added there needs its name here, or the index runs past the end.
    const char* kinds[] = {"Press", "Release", "Move", "Wheel"};
    *os << "Mouse{" << kinds[static_cast<int>(event.kind)] << " button " << event.button << " at "
        << event.row << "," << event.column << " notches " << event.notches << "}";
}

}  // namespace qw::pc

namespace qw::test {

inline pc::MouseEvent Press(int button, int row, int column) {
    return {pc::MouseEvent::Kind::Press, button, row, column};
}
inline pc::MouseEvent Release(int button, int row, int column) {
    return {pc::MouseEvent::Kind::Release, button, row, column};
}
inline pc::MouseEvent Move(int button, int row, int column) {
    return {pc::MouseEvent::Kind::Move, button, row, column};
}
inline pc::MouseEvent Wheel(int notches, int row, int column) {
    // The wheel has no button, hence 0. Negative notches are wheel up, as in the report with code
    // 64, and positive ones wheel down.
    return {pc::MouseEvent::Kind::Wheel, 0, row, column, notches};
}

// Everything the bytes mean once nothing more comes: fed at once, then left to expire.
inline std::vector<pc::InputEvent> DecodeAll(pc::KeyDecoder& decoder, const std::string& bytes) {
    // A lone Esc, for one, is held back by Feed and comes only from Expire. What expires is
    // appended, so events stay in the order of their bytes.
    auto events = decoder.Feed(bytes, 0.0);
    for (auto& e : decoder.Expire(100.0)) events.push_back(e);
    return events;
}

// A fresh decoder for each call, so no pending byte or held mouse button reaches the next case.
inline std::vector<pc::InputEvent> DecodeAll(const std::string& bytes) {
    pc::KeyDecoder decoder;
    return DecodeAll(decoder, bytes);
}

}  // namespace qw::test
