#include "pc/terminal/internal/screen_writer.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "base/cp437/cp437.hpp"
#include "base/cp437/utf8.hpp"
#include "pc/terminal/internal/attribute_style.hpp"
#include "pc/terminal/internal/locale_glyphs.hpp"

namespace qw::pc {

namespace {

// DECSCUSR shapes: blinking block and blinking underline, as the PC's cursor blinks.
constexpr int kBlockShape = 1;
constexpr int kUnderlineShape = 3;

// Rewriting more cells than this to skip them never beats a motion.
constexpr int kLongestRewrite = 8;

// What the terminal takes in its line-drawing set for a VT100 letter: the second of the
// letter's pair in acsc (a PC-style console maps them to its own font's codes); 0 where the
// set lacks it.
char LineDrawingCharacter(const std::string& acsc, char letter) {
    if (letter == 0) return 0;
    for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
        if (acsc[i] == letter) return acsc[i + 1];
    return 0;
}

}  // namespace

ScreenWriter::ScreenWriter(const TerminalStrings& strings, WriterOptions options)
    : strings_(strings), options_(options), codes_(strings), motion_(strings) {
    PrepareTables();
}

void ScreenWriter::Forget() {
    model_ = Model{};
    shown_.reset();
}

void ScreenWriter::AssumeReset() {
    model_.rendition = Rendition{};
    // sgr0 leaves the line-drawing set on the terminals whose sgr0 says so.
    if (strings_.rmacs.empty() || strings_.sgr0.find(strings_.rmacs) != std::string::npos)
        model_.lineDrawing = false;
    else
        model_.lineDrawing.reset();
}

std::string ScreenWriter::Clear() {
    AssumeReset();
    model_.cursor = Position{};
    shown_.reset();
    return strings_.sgr0 + strings_.clear;
}

void ScreenWriter::PrepareTables() {
    // Every character and attribute once, so a cell is two lookups.
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        Cell& glyph = glyphs_[static_cast<std::size_t>(code)];
        glyph.glyph[0] = ' ';
        glyph.length = 1;
        if (options_.utf8) {
            std::string bytes;
            base::utf8::Append(bytes, base::cp437::ToUnicode(byte));
            glyph.length = static_cast<int>(bytes.size());
            std::memcpy(glyph.glyph, bytes.data(), bytes.size());
        } else if (const std::optional<char> own = options_.localeCharacters
                                                       ? LocaleByte(base::cp437::ToUnicode(byte))
                                                       : std::nullopt) {
            glyph.glyph[0] = *own;
        } else if (char drawn =
                       LineDrawingCharacter(strings_.acsc, base::cp437::LineDrawingLetter(byte));
                   drawn != 0 && options_.lineDrawing) {
            glyph.glyph[0] = drawn;
            glyph.lineDrawing = true;
        } else {
            glyph.glyph[0] = base::cp437::ToAscii(byte);
        }
        CellStyle colour = ColourStyle(byte, options_.brightColours);
        colourStyles_[static_cast<std::size_t>(code)] = {RenditionOf(colour, true), colour.hidden};
        CellStyle mono = MonochromeStyle(byte);
        monoStyles_[static_cast<std::size_t>(code)] = {RenditionOf(mono, false), mono.hidden};
    }
}

ScreenWriter::Cell ScreenWriter::CellOf(const Frame& frame, int row, int column) const {
    const FrameCell& source = frame.At(row + 1, column + 1);
    bool monochrome = frame.monochrome || !options_.colours;
    const AttributeStyle& style = (monochrome ? monoStyles_ : colourStyles_)[source.attr];
    Cell cell{};
    if (style.hidden) {
        cell.glyph[0] = ' ';
        cell.length = 1;
    } else {
        cell = glyphs_[source.ch];
    }
    cell.rendition = style.rendition;
    return cell;
}

int ScreenWriter::RewriteCost(const Frame& frame, int row, int from, int to) const {
    if (to - from > kLongestRewrite || !model_.rendition || !model_.lineDrawing) return -1;
    int cost = 0;
    for (int column = from; column < to; ++column) {
        Cell cell = CellOf(frame, row, column);
        if (cell.rendition != *model_.rendition || cell.lineDrawing != *model_.lineDrawing)
            return -1;
        cost += cell.length;
    }
    return cost;
}

void ScreenWriter::MoveTo(std::string& out, const Frame& frame, Position to) const {
    std::string motion = motion_.Move(model_.cursor, to);
    // A few unchanged cells on the way, already in the current rendition, are cheaper to
    // write again than to move over.
    if (model_.cursor && model_.cursor->row == to.row && model_.cursor->column < to.column) {
        int cost = RewriteCost(frame, to.row, model_.cursor->column, to.column);
        if (cost >= 0 && static_cast<std::size_t>(cost) < motion.size()) {
            for (int column = model_.cursor->column; column < to.column; ++column) {
                Cell cell = CellOf(frame, to.row, column);
                out.append(cell.glyph, static_cast<std::size_t>(cell.length));
            }
            return;
        }
    }
    out += motion;
}

void ScreenWriter::SetRendition(std::string& out, const Rendition& wanted) {
    if (codes_.ChangeMayResetCharset(model_.rendition, wanted)) model_.lineDrawing.reset();
    out += codes_.Change(model_.rendition, wanted);
    model_.rendition = wanted;
}

void ScreenWriter::SetLineDrawing(std::string& out, bool on) {
    if (model_.lineDrawing && *model_.lineDrawing == on) return;
    out += on ? strings_.smacs : strings_.rmacs;
    model_.lineDrawing = on;
}

void ScreenWriter::Write(std::string& out, const Cell& cell) {
    SetRendition(out, cell.rendition);
    if (options_.lineDrawing && !options_.utf8)
        SetLineDrawing(out, cell.lineDrawing);
    else
        model_.lineDrawing = false;
    out.append(cell.glyph, static_cast<std::size_t>(cell.length));
    Advance();
}

void ScreenWriter::Advance() {
    int column = model_.cursor->column + 1;
    if (column < width_)
        model_.cursor->column = column;
    else if (strings_.autoMargin)
        model_.cursor.reset();  // waiting to wrap: where is unclear
}

void ScreenWriter::GoTo(std::string& out, const Frame& frame, Position to) {
    if (model_.cursor && *model_.cursor == to) return;
    MoveTo(out, frame, to);
    model_.cursor = to;
}

std::string ScreenWriter::Update(const Frame& frame, const std::vector<Damage>& damage) {
    std::string out = Draw(frame, damage);
    shown_ = frame;
    return out;
}

std::string ScreenWriter::Draw(const Frame& frame, const std::vector<Damage>& damage) {
    std::string out;
    const bool onScreen = frame.cursorRow >= 1 && frame.cursorRow <= std::min(kRows, height_) &&
                          frame.cursorColumn >= 1 && frame.cursorColumn <= kColumns;
    const bool visible = frame.cursorVisible && onScreen;
    if (!visible) SetCursorMode(out, 0);  // hidden before drawing, so it does not flicker
    for (const auto& run : damage)
        if (run.row <= height_) WriteRun(out, frame, run);
    if (visible) {
        PlaceCursor(out, frame);
    } else if (onScreen) {
        // A hidden cursor still stands where the program keeps it, the place a screen reader
        // reads, and where a terminal that cannot hide it shows it.
        GoTo(out, frame, {frame.cursorRow - 1, frame.cursorColumn - 1});
    }
    return out;
}

std::string ScreenWriter::Change(const Frame& frame, const std::vector<Damage>& damage) {
    int cells = 0;
    for (const auto& run : damage) cells += run.last - run.first + 1;
    const Model before = model_;
    std::string update = UpdateMoving(frame, damage);
    // Below a third of the screen a clear never pays.
    if (cells * 3 < kRows * kColumns) return update;
    const Model updated = model_;
    model_ = before;
    std::string repaint = Repaint(frame);
    if (repaint.size() < update.size()) return repaint;
    model_ = updated;
    return update;
}

namespace {

// A plain blank shows only its background, so it may be erased.
// Blanks that are reversed, underlined, bold or blinking look different from terminal to
// terminal (the console shows blink as a bright background): those are written as they are.
bool IsBlank(const Rendition& rendition, const char* glyph, int length, bool lineDrawing) {
    return length == 1 && glyph[0] == ' ' && !lineDrawing && !rendition.reverse &&
           !rendition.underline && !rendition.bold && !rendition.blink;
}

}  // namespace

void ScreenWriter::WriteRun(std::string& out, const Frame& frame, const Damage& run) {
    const int row = run.row - 1;
    int column = run.first - 1;
    while (column < run.last) {
        Cell cell = CellOf(frame, row, column);
        if (!IsBlank(cell.rendition, cell.glyph, cell.length, cell.lineDrawing)) {
            GoTo(out, frame, {row, column});
            Write(out, cell);
            ++column;
        } else if (blank_ && cell.rendition.background == blank_->background) {
            ++column;  // the cleared screen shows it already
        } else {
            column = WriteBlanks(out, frame, row, column, run.last);
        }
    }
}

bool ScreenWriter::ShowsBlank(int background) const {
    const auto& r = model_.rendition;
    return r && !r->reverse && !r->underline && !r->bold && !r->blink &&
           r->background == background;
}

bool ScreenWriter::CanErase(int background) const {
    // Without bce the terminal erases in its own background only.
    return strings_.backColourErase || background < 0;
}

int ScreenWriter::BlankRenditionCost(const Rendition& wanted) const {
    if (ShowsBlank(wanted.background)) return 0;
    return static_cast<int>(codes_.Change(model_.rendition, wanted).size());
}

// The blanks of one background from `from` on, within the run up to `end`: as spaces, or
// erased to the end of the row or over their count, whichever is shortest. Returns the
// column after them.
int ScreenWriter::WriteBlanks(std::string& out, const Frame& frame, int row, int from, int end) {
    const Cell first = CellOf(frame, row, from);
    const int background = first.rendition.background;
    auto sameBlank = [&](int column) {
        Cell c = CellOf(frame, row, column);
        return IsBlank(c.rendition, c.glyph, c.length, c.lineDrawing) &&
               c.rendition.background == background;
    };
    // Past the run the frame's blanks are on the screen already, so erasing them again is
    // harmless.
    int last = from + 1;
    while (last < kColumns && sameBlank(last)) ++last;
    const int count = std::min(last, end) - from;
    GoTo(out, frame, {row, from});

    const int spaces =
        static_cast<int>(codes_.Change(model_.rendition, first.rendition).size()) + count;
    const bool erasable = CanErase(background);
    // Without bce the erase fills with the terminal's own background, yet some terminals take
    // reverse video along: then the erase is made in the blank's own rendition.
    const bool eraseAsIs =
        strings_.backColourErase || (model_.rendition && !model_.rendition->reverse);
    const int eraseRendition =
        strings_.backColourErase ? BlankRenditionCost(first.rendition)
        : eraseAsIs              ? 0
                    : static_cast<int>(codes_.Change(model_.rendition, first.rendition).size());
    const bool toRowEnd = last == kColumns && width_ == kColumns;
    const int eraseLine = erasable && toRowEnd && !strings_.el.empty()
                              ? eraseRendition + static_cast<int>(strings_.el.size())
                              : -1;
    std::string eraseCount = erasable ? motion_.Filled(strings_.ech, count) : "";
    int eraseChars = -1;
    if (!eraseCount.empty()) {
        // The next cell is then reached by a motion.
        Position after{row, from + count};
        int motion =
            from + count >= end ? 0 : static_cast<int>(motion_.Move(model_.cursor, after).size());
        eraseChars = eraseRendition + static_cast<int>(eraseCount.size()) + motion;
    }
    auto better = [](int cost, int than) { return cost >= 0 && cost < than; };
    auto prepareErase = [&] {
        if ((strings_.backColourErase && !ShowsBlank(background)) || !eraseAsIs)
            SetRendition(out, first.rendition);
    };
    if (better(eraseLine, spaces) && (eraseChars < 0 || eraseLine <= eraseChars)) {
        prepareErase();
        out += strings_.el;
        return end;
    }
    if (better(eraseChars, spaces)) {
        prepareErase();
        out += eraseCount;
        return from + count;
    }
    // As spaces each in its own rendition: a terminal may show a blank's foreground too.
    for (int column = from; column < from + count; ++column) Write(out, CellOf(frame, row, column));
    return from + count;
}

Rendition ScreenWriter::CommonBlank(const Frame& frame) const {
    // Counted by background, which is all a blank shows; the clear is made in the blanks'
    // most frequent rendition of that background.
    std::vector<std::pair<Rendition, int>> counts;
    for (int row = 0; row < std::min(kRows, height_); ++row)
        for (int column = 0; column < kColumns; ++column) {
            Cell cell = CellOf(frame, row, column);
            if (!IsBlank(cell.rendition, cell.glyph, cell.length, cell.lineDrawing)) continue;
            auto found = std::find_if(counts.begin(), counts.end(),
                                      [&](const auto& c) { return c.first == cell.rendition; });
            if (found == counts.end())
                counts.emplace_back(cell.rendition, 1);
            else
                ++found->second;
        }
    auto ofBackground = [&](int background) {
        int total = 0;
        for (const auto& [rendition, n] : counts)
            if (rendition.background == background) total += n;
        return total;
    };
    auto most = std::max_element(counts.begin(), counts.end(), [&](const auto& a, const auto& b) {
        int ta = ofBackground(a.first.background);
        int tb = ofBackground(b.first.background);
        return ta != tb ? ta < tb : a.second < b.second;
    });
    return most == counts.end() ? Rendition{} : most->first;
}

std::string ScreenWriter::Repaint(const Frame& frame) {
    std::string out = strings_.sgr0;
    AssumeReset();
    // Past the PC's screen a larger terminal keeps what the clear leaves: its own default,
    // never the colour of whatever showed when it grew.
    const bool margins = width_ > kColumns || height_ > kRows;
    Rendition blank = strings_.backColourErase && !margins ? CommonBlank(frame) : Rendition{};
    SetRendition(out, blank);
    out += strings_.clear;
    model_.cursor = Position{};
    blank_ = blank;
    std::vector<Damage> all;
    for (int row = 1; row <= std::min(kRows, height_); ++row) all.push_back({row, 1, kColumns});
    out += Update(frame, all);
    blank_.reset();
    return out;
}

void ScreenWriter::PlaceCursor(std::string& out, const Frame& frame) {
    Position at{frame.cursorRow - 1, frame.cursorColumn - 1};
    MoveTo(out, frame, at);
    model_.cursor = at;
    bool shapes = !strings_.shapeSet.empty();
    // Without a shape setting, the "very visible" cursor is as close to a block as we get.
    SetCursorMode(out, frame.cursorBlock && !shapes ? 2 : 1);
    int shape = frame.cursorBlock ? kBlockShape : kUnderlineShape;
    if (shapes && shape != model_.cursorShape) {
        out += WithParameters(strings_.shapeSet, shape);
        model_.cursorShape = shape;
    }
}

void ScreenWriter::SetCursorMode(std::string& out, int mode) {
    if (mode == model_.cursorMode) return;
    const std::string& bytes = mode == 0 ? strings_.civis
                               : mode == 2
                                   ? (strings_.cvvis.empty() ? strings_.cnorm : strings_.cvvis)
                                   : strings_.cnorm;
    out += bytes;
    model_.cursorMode = mode;
}

namespace {

// Each line broken at blanks into rows of at most `width`, so a number is never split; a
// word longer than a row is cut.
std::string BreakAtBlanks(std::string_view text, int width) {
    const auto limit = static_cast<std::size_t>(std::max(width, 1));
    std::string out;
    std::size_t row = 0;  // columns used on the current row
    const auto newRow = [&] {
        out += '\n';
        row = 0;
    };
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\n' || text[at] == ' ') {
            if (text[at] == '\n') newRow();
            ++at;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        std::string_view word = text.substr(at, end - at);
        if (row > 0 && row + 1 + word.size() > limit) {
            newRow();
        } else if (row > 0) {
            out += ' ';
            ++row;
        }
        for (; word.size() > limit; word.remove_prefix(limit)) {
            out.append(word.substr(0, limit));
            newRow();
        }
        out.append(word);
        row += word.size();
        at = end;
    }
    return out;
}

}  // namespace

std::string ScreenWriter::Ask(const std::string& question) {
    std::string out = question;
    if (!shown_ || !model_.cursor) return out;
    const Position at = *model_.cursor;
    if (at.row >= std::min(kRows, height_) || at.column >= kColumns) return out;
    // Where the terminal took the question, the cursor has not moved; where it showed a
    // letter, it has: the cell is reached from nowhere known.
    out += motion_.Move(std::nullopt, at);
    Write(out, CellOf(*shown_, at.row, at.column));
    GoTo(out, *shown_, at);
    return out;
}

std::string ScreenWriter::Notice(const std::string& text) {
    std::string out;
    SetCursorMode(out, 0);
    out += Clear();
    for (char c : BreakAtBlanks(text, width_)) {
        // Output is not post-processed: a new line needs its carriage return.
        if (c == '\n') out += strings_.cr.empty() ? "\r" : strings_.cr;
        out += c;
    }
    model_.cursor.reset();
    shown_.reset();
    return out;
}

std::string ScreenWriter::Finish() {
    std::string out = strings_.sgr0;
    out += strings_.cnorm;
    out += strings_.shapeReset;
    Forget();
    return out;
}

}  // namespace qw::pc
