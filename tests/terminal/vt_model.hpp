// A small model of an xterm-like terminal of 80 x 25, enough to replay what the screen writer
// sends for xterm-256color: cursor motions, renditions, the erase operations (with or without
// back-colour erase), the deferred wrap at the last column, UTF-8 text, and the moving of
// rows: a scroll region (which homes the cursor), index and reverse index at its edges, and
// inserted and deleted lines.
#pragma once

#include <array>
#include <string_view>

namespace qw::test {

struct ModelCell {
    char32_t ch = U' ';
    int foreground = -1;  // terminal colour numbers, -1 the default
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool underline = false;
    bool reverse = false;
};

class VtModel {
  public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

    explicit VtModel(bool backColourErase) : bce_(backColourErase) {}
    void Feed(std::string_view bytes);
    const ModelCell& At(int row, int column) const {  // 1-based
        return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
    }

  private:
    void Control(char c);
    void Sequence(char final, std::string_view parameters);
    void Rendition(std::string_view parameters);
    void Put(char32_t ch);
    void Erase(int row, int from, int to);  // columns from..to-1, 0-based
    void MoveTo(int row, int column);
    // Rows top..bottom (0-based) scrolled up by n (down where n is negative).
    void Scroll(int top, int bottom, int n);
    void Index();
    void ReverseIndex();

    bool bce_;
    std::array<ModelCell, kRows * kColumns> cells_{};
    ModelCell pen_;
    int row_ = 0;
    int column_ = 0;
    bool wrapPending_ = false;
    int top_ = 0;  // the scroll region
    int bottom_ = kRows - 1;
};

}  // namespace qw::test
