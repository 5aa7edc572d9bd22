// The terminal's screen, described by terminfo: the frame's changed runs as Unicode cells in
// mapped colours, the cursor with its shape, the size notice, and giving the terminal back.
#pragma once

#include <termios.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/machine/display.hpp"

namespace qw::pc {

// The shortest terminal the program runs in: one row of the PC's screen is then left out.
constexpr int kFewestRows = kRows - 1;

class TerminalScreen {
  public:
    struct Capabilities {
        bool colour = false;         // colours are used (the terminal has them, NO_COLOR unset)
        bool brightColours = false;  // colours 8-15 and pairs enough for 16 x 8
        bool mouse = false;          // the terminal reports the mouse the xterm way
        bool utf8 = false;           // the locale's character set is UTF-8
        bool lineDrawing = false;    // the terminal has the VT100 line-drawing set
        bool cursorShape = false;    // the terminal can set the cursor's shape
    };

    // Takes the terminal of standard input and output. On failure returns null and says why.
    static std::unique_ptr<TerminalScreen> Open(std::string& error);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    const Capabilities& capabilities() const { return capabilities_; }
    // The modes the terminal had before, and the bytes that undo what the program switched
    // on: what a crash puts back.
    const termios& SavedModes() const { return saved_; }
    std::string ResetSequence() const;

    // Shows the frame's changed runs and the cursor, or the size notice while the terminal
    // is smaller than 80 x 24. Returns false when the notice is showing. The frame is as the
    // terminal shows it: rows past the terminal's end are not drawn.
    bool Render(const Frame& frame, const std::vector<Damage>& damage);
    bool LargeEnough() const;
    int Rows() const;
    std::size_t BytesWritten() const;  // since the screen opened
    void Resize();     // takes the terminal's new size; the next render repaints everything
    void RedrawAll();  // something else may have written to the terminal
    void Leave();      // gives the terminal back as it was (suspend, the end)
    void Enter();      // takes it again after Leave
    void Close();      // the end: Leave, and let the terminal description go
    void Bell();
    // The terminal's answer about one of its modes, to what the screen asked of it.
    void ModeAnswered(int mode, int state);

  private:
    TerminalScreen() = default;
    void ReadSize();
    void ShowNotice();
    void SwitchModes(bool on);  // mouse reporting and bracketed paste
    void Emit(const std::string& bytes);

    Capabilities capabilities_;
    termios saved_{};
    struct ScreenState;
    std::unique_ptr<ScreenState> state_;
};

}  // namespace qw::pc
