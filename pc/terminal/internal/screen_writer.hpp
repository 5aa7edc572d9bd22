// Turns a frame's changed runs into the bytes for the terminal, keeping a model of what the
// terminal holds (cursor, rendition, character set) so that each update sends only what
// changes: cheapest cursor motions, one combined rendition change, no reset after it, runs
// of blanks as the terminal's own erase operations where those are shorter.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine/display.hpp"
#include "pc/terminal/internal/cursor_motion.hpp"
#include "pc/terminal/internal/rendition.hpp"
#include "pc/terminal/internal/row_moves.hpp"
#include "pc/terminal/internal/terminal_strings.hpp"

namespace qw::pc {

struct WriterOptions {
    bool utf8 = false;              // characters as UTF-8; else line drawing or ASCII
    bool lineDrawing = false;       // the terminal has the VT100 line-drawing set
    bool colours = false;           // the terminal's colours are used
    bool brightColours = false;     // colours 8-15 for the intense foreground
    bool localeCharacters = false;  // not UTF-8: what the locale's 8-bit set has, as itself
};

class ScreenWriter {
  public:
    // The strings must outlive the writer.
    ScreenWriter(const TerminalStrings& strings, WriterOptions options);

    // The terminal's size: rows past its end are not drawn.
    void SetSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    // Whether row moves may keep to a band of columns: only once the terminal has said that
    // it has the side margins its description names.
    void UseSideMargins(bool on) { sideMargins_ = on; }
    bool SideMargins() const { return sideMargins_.value_or(false) && DescribesSideMargins(); }
    // Whether a move kept to a band of columns would have been weighed since the last call,
    // while nothing has been said of side margins yet: the time to ask the terminal.
    bool TakeMarginsWanted() { return std::exchange(marginsWanted_, false); }
    // Something else has written to the terminal: assume nothing about it.
    void Forget();
    // Blanks the screen in the default rendition.
    std::string Clear();
    // Blanks the screen in the rendition of most of the frame's blanks, where the terminal
    // can, and draws the frame on it, leaving out the blanks that clearing made.
    std::string Repaint(const Frame& frame);
    // The frame's changed runs, then the cursor as the frame has it.
    std::string Update(const Frame& frame, const std::vector<Damage>& damage);
    // The cheapest of Update, Update after the terminal has moved rows that moved in the
    // frame (where it can), and Repaint: a change of most of the screen may cost less as a
    // clear and the frame drawn on it.
    std::string Change(const Frame& frame, const std::vector<Damage>& damage);
    // A question for the terminal, sent after the last update: the cell at the cursor is
    // written again behind it, as a terminal that does not know the question may have shown
    // its last letter there.
    std::string Ask(const std::string& question);
    // Lines of text alone on a blank screen, the cursor hidden.
    std::string Notice(const std::string& text);
    // The default rendition and the normal cursor, for giving the terminal back.
    std::string Finish();

  private:
    struct Cell {
        char glyph[4];
        int length;
        bool lineDrawing;
        Rendition rendition;
    };
    // What the writer believes the terminal holds.
    struct Model {
        std::optional<Position> cursor;
        std::optional<Rendition> rendition;
        std::optional<bool> lineDrawing;
        int cursorMode = -1;  // 0 hidden, 1 normal, 2 very visible; -1 unknown
        int cursorShape = -1;
    };
    struct AttributeStyle {
        Rendition rendition;
        bool hidden = false;
    };
    void PrepareTables();
    void AssumeReset();  // the model after sgr0
    Cell CellOf(const Frame& frame, int row, int column) const;
    void MoveTo(std::string& out, const Frame& frame, Position to) const;
    void GoTo(std::string& out, const Frame& frame, Position to);
    int RewriteCost(const Frame& frame, int row, int from, int to) const;
    void Write(std::string& out, const Cell& cell);
    void Advance();
    void WriteRun(std::string& out, const Frame& frame, const Damage& run);
    int WriteBlanks(std::string& out, const Frame& frame, int row, int from, int end);
    bool ShowsBlank(int background) const;
    bool CanErase(int background) const;
    int BlankRenditionCost(const Rendition& wanted) const;
    Rendition CommonBlank(const Frame& frame) const;
    void SetRendition(std::string& out, const Rendition& wanted);
    void SetLineDrawing(std::string& out, bool on);
    void SetCursorMode(std::string& out, int mode);
    void PlaceCursor(std::string& out, const Frame& frame);
    bool DescribesSideMargins() const { return !strings_.smglr.empty() && !strings_.mgc.empty(); }
    std::string MoveRows(const RowMove& move);
    std::string ScrollRegion(const RowMove& move);
    std::string InsertDelete(const RowMove& move);
    std::string UpdateMoving(const Frame& frame, const std::vector<Damage>& damage);
    // The runs and the cursor, leaving what the terminal shows to the caller to note.
    std::string Draw(const Frame& frame, const std::vector<Damage>& damage);

    const TerminalStrings& strings_;
    WriterOptions options_;
    RenditionCodes codes_;
    CursorMotion motion_;
    int width_ = kColumns;
    int height_ = kRows;
    std::optional<bool> sideMargins_;  // none: the terminal not asked yet
    bool marginsWanted_ = false;
    Model model_;
    std::optional<Frame> shown_;      // what the terminal shows, where known
    std::optional<Rendition> blank_;  // while repainting: what the cleared screen shows
    std::array<Cell, 256> glyphs_{};  // by character
    std::array<AttributeStyle, 256> colourStyles_{}, monoStyles_{};  // by attribute
};

}  // namespace qw::pc
