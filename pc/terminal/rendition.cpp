/*
 * Works out the bytes that take the terminal from one rendition (bold, blink, underline, reverse
 * and colours) to another. The constructor checks whether the terminal's strings are plain "ESC [
 * ... m" sequences and, if so, keeps their parameters so that Change can merge several into one
 * sequence. Otherwise Change sends the terminal's own strings one after another. An empty "from"
 * means the current rendition is unknown, which forces a reset; a negative colour means the
 * terminal's default.
 */
#include "pc/terminal/internal/rendition.hpp"

#include <vector>

namespace qw::pc {

namespace {

// The parameters of an "ESC [ ... m" sequence, or nullopt for any other form.
std::optional<std::string> SgrParameters(const std::string& sequence) {
    // "ESC [ m" passes with an empty parameter list, which is distinct from nullopt.
    if (sequence.size() < 3 || sequence.compare(0, 2, "\x1b[") != 0 || sequence.back() != 'm')
        return std::nullopt;
    std::string parameters = sequence.substr(2, sequence.size() - 3);
    for (char c : parameters)
        if ((c < '0' || c > '9') && c != ';') return std::nullopt;
    return parameters;
}

std::string Sgr(const std::vector<std::string>& parameters) {
    std::string out = "\x1b[";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) out += ';';
        out += parameters[i];
    }
    return out + "m";
}

}  // namespace

Rendition RenditionOf(const CellStyle& style, bool colours) {
    Rendition r;
    if (colours && style.coloured) {
        r.foreground = style.foreground;
        r.background = style.background;
    }
    r.bold = style.bold;
    r.blink = style.blink;
    r.underline = style.underline;
    r.reverse = style.reverse;
    return r;
}

RenditionCodes::RenditionCodes(const TerminalStrings& strings) : strings_(strings) {
    // sgr0 often leaves the line-drawing set too; the writer keeps track of that apart.
    std::string resetRenditions = strings.sgr0;
    // The reset is judged without rmacs: an sgr0 of "ESC ( B ESC [ m" with rmacs "ESC ( B" leaves
    // "ESC [ m", which can be combined.
    if (auto at = strings.rmacs.empty() ? std::string::npos : resetRenditions.find(strings.rmacs);
        at != std::string::npos)
        resetRenditions.erase(at, strings.rmacs.size());
    auto reset = SgrParameters(resetRenditions);
    combined_ = reset && (reset->empty() || *reset == "0");
    // Only 16 or 8 colours are tabulated: a terminal with 256 gets 16, one with 4 gets none.
    int colours = strings.colours >= 16 ? 16 : strings.colours >= 8 ? 8 : 0;
    // One colour string in another form ends the loop and turns combining off for every change.
    for (int n = 0; n < colours && combined_; ++n) {
        auto fg = SgrParameters(WithParameters(strings.setaf, n));
        auto bg = SgrParameters(WithParameters(strings.setab, n));
        if (!fg || !bg)
            combined_ = false;
        else {
            foreground_[static_cast<std::size_t>(n)] = *fg;
            background_[static_cast<std::size_t>(n)] = *bg;
        }
    }
    // A missing capability leaves its parameter empty and still allows combining; one present in
    // another form rules it out.
    auto optional = [&](const std::string& capability, std::string& parameter) {
        if (capability.empty()) return;
        auto p = SgrParameters(capability);
        if (!p)
            combined_ = false;
        else
            parameter = *p;
    };
    optional(strings.bold, bold_);
    optional(strings.blink, blink_);
    optional(strings.smul, underline_);
    optional(strings.rev, reverse_);
}

// Separate strings have no "off" forms here, so dropping a flag or going back to a default colour
// takes sgr0. Moving from one set colour to another does not.
bool RenditionCodes::NeedsReset(const std::optional<Rendition>& from, const Rendition& to) const {
    if (!from) return true;
    return (from->bold && !to.bold) || (from->blink && !to.blink) ||
           (from->underline && !to.underline) || (from->reverse && !to.reverse) ||
           (from->foreground >= 0 && to.foreground < 0) ||
           (from->background >= 0 && to.background < 0);
}

std::string RenditionCodes::Change(const std::optional<Rendition>& from,
                                   const Rendition& to) const {
    if (from && *from == to) return "";
    return combined_ ? CombinedChange(from, to) : SeparateChange(from, to);
}

bool RenditionCodes::ChangeMayResetCharset(const std::optional<Rendition>& from,
                                           const Rendition& to) const {
    // Must match when SeparateChange sends sgr0, which goes out whole and may carry rmacs.
    // Combined changes hold rendition parameters only.
    return !combined_ && !(from && *from == to) && NeedsReset(from, to);
}

std::string RenditionCodes::CombinedChange(const std::optional<Rendition>& from,
                                           const Rendition& to) const {
    auto colour = [](const std::array<std::string, 16>& table, int n, const char* standard) {
        return n < 0 ? std::string(standard) : table[static_cast<std::size_t>(n)];
    };
    // From a reset: every rendition the cell wants.
    std::vector<std::string> fresh = {"0"};
    if (to.bold && !bold_.empty()) fresh.push_back(bold_);
    if (to.blink && !blink_.empty()) fresh.push_back(blink_);
    if (to.underline && !underline_.empty()) fresh.push_back(underline_);
    if (to.reverse && !reverse_.empty()) fresh.push_back(reverse_);
    if (to.foreground >= 0) fresh.push_back(colour(foreground_, to.foreground, "39"));
    if (to.background >= 0) fresh.push_back(colour(background_, to.background, "49"));
    if (!from) return Sgr(fresh);
    // From the current one: only what differs (the "off" forms are the standard ones).
    std::vector<std::string> step;
    auto flag = [&](bool was, bool wanted, const std::string& on, const char* off) {
        if (was == wanted || on.empty()) return;
        step.push_back(wanted ? on : off);
    };
    flag(from->bold, to.bold, bold_, "22");
    flag(from->blink, to.blink, blink_, "25");
    flag(from->underline, to.underline, underline_, "24");
    flag(from->reverse, to.reverse, reverse_, "27");
    if (from->foreground != to.foreground) step.push_back(colour(foreground_, to.foreground, "39"));
    if (from->background != to.background) step.push_back(colour(background_, to.background, "49"));
    std::string stepped = Sgr(step);
    std::string reset = Sgr(fresh);
    // The shorter form wins, and a tie keeps the step. With the usual codes, bold on a set
    // foreground to plain is "22;39" as a step, so the four-byte "ESC [ 0 m" is sent instead.
    return stepped.size() <= reset.size() ? stepped : reset;
}

std::string RenditionCodes::SeparateChange(const std::optional<Rendition>& from,
                                           const Rendition& to) const {
    Rendition base;
    std::string out;
    // NeedsReset is true for an empty "from", so the other branch can dereference it. After sgr0
    // the base is a fresh Rendition, and the flags and colours still wanted are sent again.
    if (NeedsReset(from, to))
        out = strings_.sgr0;
    else
        base = *from;
    if (to.bold && !base.bold) out += strings_.bold;
    if (to.blink && !base.blink) out += strings_.blink;
    if (to.underline && !base.underline) out += strings_.smul;
    if (to.reverse && !base.reverse) out += strings_.rev;
    // A negative colour needs no string: either sgr0 has just restored the default or it was
    // already in place.
    if (to.foreground >= 0 && to.foreground != base.foreground)
        out += WithParameters(strings_.setaf, to.foreground);
    if (to.background >= 0 && to.background != base.background)
        out += WithParameters(strings_.setab, to.background);
    return out;
}

}  // namespace qw::pc
