// A terminal emulator in the test's own process (libvterm's), fed what a program sends and
// read back cell by cell: the one terminal model of the C++ tests.
#pragma once

#include <memory>
#include <string_view>

struct VTerm;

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

class VtermScreen {
  public:
    // backColourErase false: erase operations fill in the default background, as a terminal
    // without bce does (libvterm's own erase in the current one).
    VtermScreen(int rows, int columns, bool backColourErase);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    // Whole escape sequences per call, as a writer's output comes.
    void Feed(std::string_view bytes);
    ModelCell At(int row, int column) const;  // 1-based
    int CursorColumn() const;                 // 1-based

  private:
    void Write(std::string_view bytes);
    void EraseInDefaultBackground(std::string_view erase);

    struct Free {
        void operator()(VTerm* vt) const;
    };
    std::unique_ptr<VTerm, Free> vt_;
    bool backColourErase_;
};

}  // namespace qw::test
