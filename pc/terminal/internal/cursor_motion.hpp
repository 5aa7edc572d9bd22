// The cheapest bytes that take the terminal's cursor from where it is to another cell,
// measured on the terminal's own capability strings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "pc/terminal/internal/terminal_strings.hpp"

namespace qw::pc {

struct Position {
    int row = 0;  // 0-based, as the terminal counts
    int column = 0;
    friend bool operator==(const Position&, const Position&) = default;
};

class CursorMotion {
  public:
    // LF must only move down (output post-processing off) for cud1 "\n" to be a motion.
    explicit CursorMotion(const TerminalStrings& strings) : strings_(strings) {}

    // From an unknown position only the absolute forms are used.
    std::string Move(const std::optional<Position>& from, Position to) const;
    // A capability of these strings with its parameters filled in, remembered (up to a
    // bound): filling one costs more than the rest of finding a motion.
    std::string Filled(const std::string& capability, int first, int second = 0) const;

  private:
    std::string Vertical(int from, int to) const;
    std::string Horizontal(int from, int to) const;
    static std::string Shortest(const std::string& a, const std::string& b);
    std::string Repeated(const std::string& step, const std::string& parametrised, int n) const;

    const TerminalStrings& strings_;
    mutable std::map<std::tuple<const std::string*, int, int>, std::string> filled_;
};

}  // namespace qw::pc
