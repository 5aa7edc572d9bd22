/*
 * Builds a short string of terminal capabilities that takes the cursor from one cell to another,
 * judged by byte count. Move weighs absolute addressing and home against a vertical part joined to
 * a horizontal one, which are chosen from repeated steps, counted moves and absolute forms. A
 * missing capability is an empty string, and a motion with no means becomes a 64-byte filler that
 * loses by its length. Rows and columns count from 0.
 */
#include "pc/terminal/internal/cursor_motion.hpp"

#include <cstdlib>

namespace qw::pc {

namespace {

// Long enough to lose against any real motion: a capability the terminal lacks.
const std::string kImpossible(64, '\0');

}  // namespace

// A tie keeps a, so the form to prefer goes first.
std::string CursorMotion::Shortest(const std::string& a, const std::string& b) {
    return b.size() < a.size() ? b : a;
}

std::string CursorMotion::Repeated(const std::string& step, const std::string& parametrised,
                                   int n) const {
    std::string best = kImpossible;
    if (!parametrised.empty()) best = Filled(parametrised, n);
    // With a 3-byte step and a 4-byte counted form, n = 1 takes the step, and n = 2 the counted
    // form (6 bytes against 4).
    if (!step.empty() && static_cast<std::size_t>(n) * step.size() < best.size()) {
        std::string steps;
        for (int i = 0; i < n; ++i) steps += step;
        best = steps;
    }
    return best;
}

std::string CursorMotion::Vertical(int from, int to) const {
    if (from == to) return "";
    std::string relative = to > from ? Repeated(strings_.cud1, strings_.cud, to - from)
                                     : Repeated(strings_.cuu1, strings_.cuu, from - to);
    return strings_.vpa.empty() ? relative : Shortest(relative, Filled(strings_.vpa, to));
}

std::string CursorMotion::Horizontal(int from, int to) const {
    if (from == to) return "";
    std::string relative = to > from ? Repeated(strings_.cuf1, strings_.cuf, to - from)
                                     : Repeated(strings_.cub1, strings_.cub, from - to);
    if (!strings_.hpa.empty()) relative = Shortest(relative, Filled(strings_.hpa, to));
    if (strings_.cr.empty()) return relative;
    std::string fromStart = to == 0 ? "" : Repeated(strings_.cuf1, strings_.cuf, to);
    // If nothing moves right, cr plus the filler is over 64 bytes and cannot replace a filler in
    // relative, so Move still sees the axis as impossible.
    return Shortest(relative, strings_.cr + fromStart);
}

std::string CursorMotion::Filled(const std::string& capability, int first, int second) const {
    // A screen's worth of positions and counts; past that, filled each time.
    constexpr std::size_t kMostRemembered = 512;
    // The key holds the capability's address, not its text: pass only strings that stay in place
    // and unchanged, never a temporary.
    auto key = std::make_tuple(&capability, first, second);
    if (auto found = filled_.find(key); found != filled_.end()) return found->second;
    std::string filled = WithParameters(capability, first, second);
    if (filled_.size() < kMostRemembered) filled_.emplace(key, filled);
    return filled;
}

std::string CursorMotion::Move(const std::optional<Position>& from, Position to) const {
    if (from && *from == to) return "";
    std::string best = strings_.cup.empty() ? kImpossible : Filled(strings_.cup, to.row, to.column);
    if (!strings_.home.empty() && to.row == 0 && to.column == 0)
        best = Shortest(best, strings_.home);
    if (!from) return best;
    std::string vertical = Vertical(from->row, to.row);
    std::string horizontal = Horizontal(from->column, to.column);
    // A filler on either axis rules out the pair, so its NULs are not joined to a real motion.
    if (vertical.size() < kImpossible.size() && horizontal.size() < kImpossible.size())
        best = Shortest(best, vertical + horizontal);
    return best;
}

}  // namespace qw::pc
