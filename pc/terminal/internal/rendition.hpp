// Renditions on the terminal: what a cell looks like apart from its character, and the
// fewest bytes that change the terminal's current one into another.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "pc/terminal/internal/attribute_style.hpp"
#include "pc/terminal/internal/terminal_strings.hpp"

namespace qw::pc {

struct Rendition {
    int foreground = -1;  // -1: the terminal's own colour
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
    friend bool operator==(const Rendition&, const Rendition&) = default;
};

// The rendition a cell style asks for; colours only when the terminal's are in use.
Rendition RenditionOf(const CellStyle& style, bool colours);

class RenditionCodes {
  public:
    explicit RenditionCodes(const TerminalStrings& strings);

    // The bytes that turn from (unknown: nullopt) into to.
    std::string Change(const std::optional<Rendition>& from, const Rendition& to) const;
    // True when a change may have sent sgr0, which on some terminals leaves the line-drawing
    // set too.
    bool ChangeMayResetCharset(const std::optional<Rendition>& from, const Rendition& to) const;

  private:
    std::string CombinedChange(const std::optional<Rendition>& from, const Rendition& to) const;
    std::string SeparateChange(const std::optional<Rendition>& from, const Rendition& to) const;
    bool NeedsReset(const std::optional<Rendition>& from, const Rendition& to) const;

    const TerminalStrings& strings_;
    bool combined_ = false;
    // The parameters of the combined form: colours 0-15, then bold, blink, underline, reverse
    // (empty when the terminal has no such rendition).
    std::array<std::string, 16> foreground_;
    std::array<std::string, 16> background_;
    std::string bold_, blink_, underline_, reverse_;
};

}  // namespace qw::pc
