#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include "platform/terminal/terminal_screen.hpp"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/terminal/attribute_style.hpp"
#include "platform/terminal/cp437.hpp"
#include "platform/terminal/terminfo_keys.hpp"

namespace qw::pc {

static_assert(COLOR_BLACK == kAnsiBlack && COLOR_RED == kAnsiRed && COLOR_GREEN == kAnsiGreen &&
              COLOR_YELLOW == kAnsiYellow && COLOR_BLUE == kAnsiBlue &&
              COLOR_MAGENTA == kAnsiMagenta && COLOR_CYAN == kAnsiCyan &&
              COLOR_WHITE == kAnsiWhite);

namespace {

// xterm mouse reporting: presses and releases, motion while a button is held, SGR form.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// DECSCUSR shapes: blinking block and blinking underline, as the PC's cursor blinks.
constexpr int kBlockShape = 1;
constexpr int kUnderlineShape = 3;

const char* Capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    return value;
}

std::string CapabilityOrEmpty(const char* name) {
    const char* value = Capability(name);
    return value ? value : "";
}

bool NoColourWanted() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

// Writes straight to the terminal. Curses has sent all it buffered by then (every update
// ends with a flush), so the order holds.
void Emit(const char* bytes) {
    std::size_t left = std::strlen(bytes);
    while (left > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
}

bool LocaleIsUtf8() {
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The input side is read as raw bytes by the host: no echo, no line editing, no flow
// control, no CR translation; Ctrl-C and Ctrl-Z still signal, Ctrl-\ comes through as a key.
void SetInputModes() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    modes.c_lflag |= ISIG;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

}  // namespace

struct TerminalScreen::ScreenState {
    SCREEN* screen = nullptr;
    bool left = false;
    bool noticeShown = false;
    int cursorMode = -1;   // what curs_set was last given
    int cursorShape = -1;  // DECSCUSR shape last sent
    int shapeWanted = -1;  // and the one the frame asks for
    std::string setShape;  // terminfo Ss and Se
    std::string resetShape;
};

std::unique_ptr<TerminalScreen> TerminalScreen::Open(std::string& error) {
    if (!TerminalDescribed(error)) return nullptr;
    std::unique_ptr<TerminalScreen> self(new TerminalScreen);
    tcgetattr(STDIN_FILENO, &self->saved_);
    self->state_ = std::make_unique<ScreenState>();
    auto& state = *self->state_;
    state.screen = newterm(nullptr, stdout, stdin);
    if (state.screen == nullptr) {
        const char* term = std::getenv("TERM");
        error = std::string("unknown terminal type \"") + (term ? term : "") + "\"";
        return nullptr;
    }
    set_term(state.screen);
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    SetInputModes();
    def_prog_mode();

    auto& caps = self->capabilities_;
    caps.utf8 = LocaleIsUtf8();
    caps.lineDrawing = Capability("acsc") != nullptr;
    caps.mouse = Capability("kmous") != nullptr;
    state.setShape = CapabilityOrEmpty("Ss");
    state.resetShape = CapabilityOrEmpty("Se");
    caps.cursorShape = !state.setShape.empty();
    caps.colour = has_colors() && !NoColourWanted();
    if (caps.colour) self->SetUpColours();
    self->SwitchMouse(true);
    return self;
}

TerminalScreen::~TerminalScreen() {
    Close();
}

void TerminalScreen::SetUpColours() {
    start_color();
    capabilities_.brightColours = COLORS >= 16 && COLOR_PAIRS > 16 * 8;
    // With eight colours all 64 combinations are needed, so pair 0 must be grey on black
    // too; with more, pair 0 keeps the terminal's own colours, which saves resetting them
    // after every update.
    if (!capabilities_.brightColours) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    int foregrounds = capabilities_.brightColours ? 16 : 8;
    for (int fg = 0; fg < foregrounds; ++fg)
        for (int bg = 0; bg < 8; ++bg) {
            int pair = capabilities_.brightColours ? 1 + fg * 8 + bg : fg * 8 + bg;
            // With eight colours pair 0 (fixed: grey on black) stands for 7/0, so the
            // pair that 7/0 would take holds black on black.
            if (!capabilities_.brightColours && pair == 0) pair = 7 * 8;
            if (!capabilities_.brightColours && fg == 7 && bg == 0) continue;
            init_pair(static_cast<short>(pair), static_cast<short>(fg), static_cast<short>(bg));
        }
}

namespace {

short PairOf(const CellStyle& style, bool bright) {
    if (!style.coloured) return 0;
    if (bright) return static_cast<short>(1 + style.foreground * 8 + style.background);
    int pair = style.foreground * 8 + style.background;
    if (pair == 7 * 8) return 0;
    if (pair == 0) return 7 * 8;
    return static_cast<short>(pair);
}

attr_t Renditions(const CellStyle& style) {
    attr_t attrs = A_NORMAL;
    if (style.bold) attrs |= A_BOLD;
    if (style.blink) attrs |= A_BLINK;
    if (style.underline) attrs |= A_UNDERLINE;
    if (style.reverse) attrs |= A_REVERSE;
    return attrs;
}

}  // namespace

bool TerminalScreen::Render(const Frame& frame, const std::vector<Damage>& damage) {
    if (state_->left) Enter();  // the screen comes back with the first frame after a Leave
    if (!LargeEnough()) {
        if (!state_->noticeShown) ShowNotice();
        return false;
    }
    if (state_->noticeShown) {
        werase(stdscr);
        state_->noticeShown = false;
    }
    bool monochrome = frame.monochrome || !capabilities_.colour;
    std::array<cchar_t, kColumns> run{};
    for (const auto& d : damage) {
        int n = 0;
        for (int column = d.first; column <= d.last; ++column) {
            const FrameCell& cell = frame.At(d.row, column);
            CellStyle style = monochrome ? MonochromeStyle(cell.attr)
                                         : ColourStyle(cell.attr, capabilities_.brightColours);
            attr_t attrs = Renditions(style);
            wchar_t glyph[2] = {L' ', L'\0'};
            if (style.hidden) {
                // blank
            } else if (capabilities_.utf8) {
                glyph[0] = static_cast<wchar_t>(cp437::ToUnicode(cell.ch));
            } else if (char letter = cp437::LineDrawingLetter(cell.ch);
                       letter != 0 && capabilities_.lineDrawing) {
                glyph[0] = static_cast<wchar_t>(letter);
                attrs |= A_ALTCHARSET;
            } else {
                glyph[0] = static_cast<wchar_t>(cp437::ToAscii(cell.ch));
            }
            setcchar(&run[static_cast<std::size_t>(n++)], glyph, attrs,
                     PairOf(style, capabilities_.brightColours), nullptr);
        }
        mvwadd_wchnstr(stdscr, d.row - 1, d.first - 1, run.data(), n);
    }
    SetCursor(frame);
    wnoutrefresh(stdscr);
    doupdate();
    SendCursorShape();
    return true;
}

void TerminalScreen::SetCursor(const Frame& frame) {
    auto& state = *state_;
    bool visible = frame.cursorVisible && frame.cursorRow >= 1 && frame.cursorRow <= kRows &&
                   frame.cursorColumn >= 1 && frame.cursorColumn <= kColumns;
    leaveok(stdscr, visible ? FALSE : TRUE);
    if (visible) wmove(stdscr, frame.cursorRow - 1, frame.cursorColumn - 1);
    // Without a shape setting, the "very visible" cursor is as close to a block as we get.
    int mode = !visible ? 0 : (frame.cursorBlock && !capabilities_.cursorShape) ? 2 : 1;
    if (mode != state.cursorMode) {
        curs_set(mode);
        state.cursorMode = mode;
    }
    int shape = frame.cursorBlock ? kBlockShape : kUnderlineShape;
    state.shapeWanted = visible && capabilities_.cursorShape ? shape : -1;
}

void TerminalScreen::SendCursorShape() {
    auto& state = *state_;
    if (state.shapeWanted < 0 || state.shapeWanted == state.cursorShape) return;
    Emit(tiparm(state.setShape.c_str(), state.shapeWanted));
    state.cursorShape = state.shapeWanted;
}

bool TerminalScreen::LargeEnough() const {
    return LINES >= kRows && COLS >= kColumns;
}

void TerminalScreen::ShowNotice() {
    char text[96];
    std::snprintf(text, sizeof text, "Quillwire needs a terminal of at least %d x %d (now %dx%d)",
                  kColumns, kRows, COLS, LINES);
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    mvwaddstr(stdscr, 0, 0, text);
    leaveok(stdscr, TRUE);
    curs_set(0);
    state_->cursorMode = 0;
    wnoutrefresh(stdscr);
    doupdate();
    state_->noticeShown = true;
}

void TerminalScreen::Resize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
    state_->noticeShown = false;
    werase(stdscr);
    clearok(curscr, TRUE);
}

void TerminalScreen::RedrawAll() {
    clearok(curscr, TRUE);
    state_->cursorMode = -1;
    state_->cursorShape = -1;
    SwitchMouse(true);
}

void TerminalScreen::SwitchMouse(bool on) {
    if (capabilities_.mouse) Emit(on ? kMouseOn : kMouseOff);
}

void TerminalScreen::Leave() {
    if (!state_ || state_->screen == nullptr || state_->left) return;
    // The shell may hold the terminal already (a script around the program stops at once on
    // Ctrl-Z; a stopped program is told to end): giving it back from the background must not
    // stop the program on SIGTTOU, or it would stop again after fg and never end on kill.
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    SwitchMouse(false);
    Emit(state_->resetShape.c_str());
    state_->cursorShape = -1;
    endwin();
    state_->left = true;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void TerminalScreen::Enter() {
    if (!state_ || state_->screen == nullptr || !state_->left) return;
    state_->left = false;
    RedrawAll();
    wnoutrefresh(stdscr);
    doupdate();
}

void TerminalScreen::Close() {
    if (!state_ || state_->screen == nullptr) return;
    Leave();
    delscreen(state_->screen);
    state_->screen = nullptr;
}

void TerminalScreen::Bell() {
    beep();
}

std::string TerminalScreen::ResetSequence() const {
    std::string reset;
    if (capabilities_.mouse) reset += kMouseOff;
    reset += state_->resetShape;
    for (const char* name : {"sgr0", "cnorm", "rmcup"}) reset += CapabilityOrEmpty(name);
    return reset;
}

}  // namespace qw::pc
