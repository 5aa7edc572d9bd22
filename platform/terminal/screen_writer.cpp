/*
 * Turns frames of PC text cells into the bytes that draw them, and keeps a record of the state
 * those bytes leave the terminal in. It sends nothing itself, so every returned string has to
 * reach the terminal whole and in order, or the record no longer fits. Update draws damaged runs,
 * each cell going through CellOf, MoveTo and Write, and places the cursor last; Repaint clears
 * first and then runs Update over all rows. An empty optional or -1 means that part of the state
 * is unknown.
 */
#include "platform/terminal/screen_writer.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/terminal/attribute_style.hpp"
#include "platform/terminal/cp437.hpp"
#include "platform/terminal/utf8.hpp"

namespace qw::pc {

namespace {

// DECSCUSR shapes: blinking block and blinking underline, as the PC's cursor blinks.
constexpr int kBlockShape = 1;
constexpr int kUnderlineShape = 3;

// Rewriting more cells than this to skip them never beats a motion.
constexpr int kLongestRewrite = 8;

}  // namespace

ScreenWriter::ScreenWriter(const TerminalStrings& strings, WriterOptions options)
    : strings_(strings), options_(options), codes_(strings), motion_(strings) {}

void ScreenWriter::Forget() {
    cursor_.reset();
    rendition_.reset();
    lineDrawing_.reset();
    // -1 equals no real mode or shape, so the next request for either is sent whatever it is.
    cursorMode_ = -1;
    cursorShape_ = -1;
}

void ScreenWriter::AssumeReset() {
    // Changes the record only; Clear and Repaint put sgr0 into the output themselves.
    rendition_ = Rendition{};
    // sgr0 leaves the line-drawing set on the terminals whose sgr0 says so.
    if (strings_.rmacs.empty() || strings_.sgr0.find(strings_.rmacs) != std::string::npos)
        lineDrawing_ = false;
    else
        lineDrawing_.reset();
}

std::string ScreenWriter::Clear() {
    AssumeReset();
    cursor_ = Position{};
    // sgr0 goes first because many terminals clear to the current background colour.
    return strings_.sgr0 + strings_.clear;
}

ScreenWriter::Cell ScreenWriter::CellOf(const Frame& frame, int row, int column) const {
    // Rows and columns count from 0 in this class and from 1 in Frame.
    const FrameCell& source = frame.At(row + 1, column + 1);
    bool monochrome = frame.monochrome || !options_.colours;
    CellStyle style = monochrome ? MonochromeStyle(source.attr)
                                 : ColourStyle(source.attr, options_.brightColours);
    Cell cell{};
    cell.rendition = RenditionOf(style, !monochrome);
    cell.glyph[0] = ' ';
    cell.length = 1;
    // Leaves before the glyph is looked up: hidden text becomes a space that keeps its rendition.
    if (style.hidden) return cell;
    if (options_.utf8) {
        std::string bytes;
        utf8::Append(bytes, cp437::ToUnicode(source.ch));
        // Length counts bytes, not columns: the line character 0xC4 takes three bytes in UTF-8 but
        // fills one cell.
        cell.length = static_cast<int>(bytes.size());
        std::memcpy(cell.glyph, bytes.data(), bytes.size());
    } else if (char letter = cp437::LineDrawingLetter(source.ch);
               letter != 0 && options_.lineDrawing) {
        cell.glyph[0] = letter;
        cell.lineDrawing = true;
    } else {
        cell.glyph[0] = cp437::ToAscii(source.ch);
    }
    return cell;
}

int ScreenWriter::RewriteCost(const Frame& frame, int row, int from, int to) const {
    // -1 means the cells cannot be rewritten as they are: too many, a rendition or character set
    // that is unknown, or, below, one that differs. The end column is not included.
    if (to - from > kLongestRewrite || !rendition_ || !lineDrawing_) return -1;
    int cost = 0;
    for (int column = from; column < to; ++column) {
        Cell cell = CellOf(frame, row, column);
        if (cell.rendition != *rendition_ || cell.lineDrawing != *lineDrawing_) return -1;
        cost += cell.length;
    }
    return cost;
}

void ScreenWriter::MoveTo(std::string& out, const Frame& frame, Position to) const {
    std::string motion = motion_.Move(cursor_, to);
    // A few unchanged cells on the way, already in the current rendition, are cheaper to
    // write again than to move over.
    if (cursor_ && cursor_->row == to.row && cursor_->column < to.column) {
        int cost = RewriteCost(frame, to.row, cursor_->column, to.column);
        // On a tie the motion wins. Three ASCII cells cost 3 bytes and beat a 5-byte motion; three
        // line characters in UTF-8 cost 9 and do not. Either way cursor_ is left alone, and the
        // caller sets it afterwards.
        if (cost >= 0 && static_cast<std::size_t>(cost) < motion.size()) {
            for (int column = cursor_->column; column < to.column; ++column) {
                Cell cell = CellOf(frame, to.row, column);
                out.append(cell.glyph, static_cast<std::size_t>(cell.length));
            }
            return;
        }
    }
    out += motion;
}

void ScreenWriter::SetRendition(std::string& out, const Rendition& wanted) {
    // Has to be asked while rendition_ still holds the old value.
    if (codes_.ChangeMayResetCharset(rendition_, wanted)) lineDrawing_.reset();
    out += codes_.Change(rendition_, wanted);
    rendition_ = wanted;
}

void ScreenWriter::SetLineDrawing(std::string& out, bool on) {
    if (lineDrawing_ && *lineDrawing_ == on) return;
    out += on ? strings_.smacs : strings_.rmacs;
    lineDrawing_ = on;
}

void ScreenWriter::Write(std::string& out, const Cell& cell) {
    // Rendition before character set: the change may switch line drawing off, and SetLineDrawing
    // then sends it again.
    SetRendition(out, cell.rendition);
    // Where line drawing is not used, no cell asks for it, so the record is fixed at off. Left
    // unknown, it would make RewriteCost refuse every rewrite.
    if (options_.lineDrawing && !options_.utf8)
        SetLineDrawing(out, cell.lineDrawing);
    else
        lineDrawing_ = false;
    out.append(cell.glyph, static_cast<std::size_t>(cell.length));
    // Needs a known cursor_, which WriteRun sets before each call.
    int column = cursor_->column + 1;
    // With width_ 80, writing column 78 moves the record to 79. After column 79 a terminal without
    // automatic margins stays there, so the record is already right.
    if (column < width_)
        cursor_->column = column;
    else if (strings_.autoMargin)
        cursor_.reset();  // waiting to wrap: where is unclear
}

std::string ScreenWriter::Update(const Frame& frame, const std::vector<Damage>& damage) {
    std::string out;
    // A cursor outside the PC screen is hidden, not moved to the nearest edge.
    bool visible = frame.cursorVisible && frame.cursorRow >= 1 && frame.cursorRow <= kRows &&
                   frame.cursorColumn >= 1 && frame.cursorColumn <= kColumns;
    if (!visible) SetCursorMode(out, 0);  // hidden before drawing, so it does not flicker
    for (const auto& run : damage) WriteRun(out, frame, run);
    if (visible) PlaceCursor(out, frame);
    return out;
}

void ScreenWriter::WriteRun(std::string& out, const Frame& frame, const Damage& run) {
    const int row = run.row - 1;
    // Damage counts from 1 and includes its last column: first 3, last 5 covers columns 2 to 4
    // here.
    for (int column = run.first - 1; column < run.last; ++column) {
        Cell cell = CellOf(frame, row, column);
        if (blank_ && cell.rendition == *blank_ && cell.length == 1 && cell.glyph[0] == ' ' &&
            !cell.lineDrawing)
            continue;  // the cleared screen shows it already
        Position at{row, column};
        // Skipped blanks do not advance cursor_, so the next drawn cell after a gap fails this
        // test and gets a motion.
        if (!cursor_ || *cursor_ != at) {
            MoveTo(out, frame, at);
            cursor_ = at;
        }
        Write(out, cell);
    }
}

// Finds the blank that clearing can paint most often. With 1500 blanks on blue and 300 on black,
// clearing to blue leaves only the 300 to write. Hidden cells count as blanks; on a tie the
// rendition met first wins.
Rendition ScreenWriter::CommonBlank(const Frame& frame) const {
    std::vector<std::pair<Rendition, int>> counts;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            Cell cell = CellOf(frame, row, column);
            // Reverse and underline blanks differ from terminal to terminal once cleared.
            if (cell.glyph[0] != ' ' || cell.lineDrawing || cell.rendition.reverse ||
                cell.rendition.underline)
                continue;
            auto found = std::find_if(counts.begin(), counts.end(),
                                      [&](const auto& c) { return c.first == cell.rendition; });
            if (found == counts.end())
                counts.emplace_back(cell.rendition, 1);
            else
                ++found->second;
        }
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? Rendition{} : most->first;
}

std::string ScreenWriter::Repaint(const Frame& frame) {
    std::string out = strings_.sgr0;
    AssumeReset();
    Rendition blank = strings_.backColourErase ? CommonBlank(frame) : Rendition{};
    // Must come before the clear, which fills the screen with the background in force. Without
    // backColourErase the default rendition is used instead.
    SetRendition(out, blank);
    out += strings_.clear;
    cursor_ = Position{};
    blank_ = blank;
    std::vector<Damage> all;
    for (int row = 1; row <= kRows; ++row) all.push_back({row, 1, kColumns});
    out += Update(frame, all);
    // Holds for this one pass. In a later Update a blank may have to cover old text, so it must be
    // written.
    blank_.reset();
    return out;
}

void ScreenWriter::PlaceCursor(std::string& out, const Frame& frame) {
    Position at{frame.cursorRow - 1, frame.cursorColumn - 1};
    // Motions follow the current cursor_, so this runs after all drawing. Update has already
    // checked that the position is on the screen.
    MoveTo(out, frame, at);
    cursor_ = at;
    bool shapes = !strings_.shapeSet.empty();
    // Without a shape setting, the "very visible" cursor is as close to a block as we get.
    SetCursorMode(out, frame.cursorBlock && !shapes ? 2 : 1);
    int shape = frame.cursorBlock ? kBlockShape : kUnderlineShape;
    if (shapes && shape != cursorShape_) {
        out += WithParameters(strings_.shapeSet, shape);
        cursorShape_ = shape;
    }
}

void ScreenWriter::SetCursorMode(std::string& out, int mode) {
    if (mode == cursorMode_) return;
    // Mode 0 hides, 1 is normal, 2 very visible; a terminal without cvvis gets the normal cursor
    // for 2.
    const std::string& bytes = mode == 0 ? strings_.civis
                               : mode == 2
                                   ? (strings_.cvvis.empty() ? strings_.cnorm : strings_.cvvis)
                                   : strings_.cnorm;
    out += bytes;
    cursorMode_ = mode;
}

std::string ScreenWriter::Notice(const std::string& text) {
    std::string out;
    SetCursorMode(out, 0);
    out += Clear();
    out += text;
    // The text's width is not measured, so the cursor's place is unknown. The screen now holds no
    // frame cells, and it takes a Repaint, not a partial Update, to bring them back.
    cursor_.reset();
    return out;
}

std::string ScreenWriter::Finish() {
    std::string out = strings_.sgr0;
    // Sent directly, since SetCursorMode would leave it out when the record already says normal.
    // Forget then makes any later drawing set the cursor mode anew.
    out += strings_.cnorm;
    out += strings_.shapeReset;
    Forget();
    return out;
}

}  // namespace qw::pc
