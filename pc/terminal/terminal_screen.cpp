#define NCURSES_NOMACROS
#include "pc/terminal/internal/terminal_screen.hpp"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/terminal/internal/screen_writer.hpp"
#include "pc/terminal/internal/terminal_signals.hpp"
#include "pc/terminal/internal/terminal_strings.hpp"
#include "pc/terminal/internal/terminfo_keys.hpp"

namespace qw::pc {

namespace {

// xterm mouse reporting (presses and releases, motion while a button is held, SGR form) and
// bracketed paste (the terminal marks pasted text, so a paste is never taken for keys), set
// and reset as one list of modes: 9 bytes less than a sequence each. Terminals ignore a mode
// they do not have.
constexpr const char* kModesOn = "\x1b[?1000;1002;1006;2004;1036h";
constexpr const char* kModesOff = "\x1b[?1006;1002;1000;2004l";
constexpr const char* kPasteOn = "\x1b[?2004;1036h";  // where the terminal reports no mouse
constexpr const char* kPasteOff = "\x1b[?2004l";
// Alt with a key as Esc and the key (xterm's meta-sends-escape, 1036), so Alt-C is no letter
// of the locale: the terminal's own setting is saved on taking it and restored on leaving.
constexpr const char* kMetaSave = "\x1b[?1036s";
constexpr const char* kMetaRestore = "\x1b[?1036r";
// Side margins (DECLRMM, mode 69) keep a scroll to a band of columns, such as a list beside
// texts that stay. Many terminals take a description that names them and lack them, so they
// are used only once the terminal, asked (DECRQM), says it knows the mode.
constexpr int kSideMarginsMode = 69;
constexpr const char* kAskSideMargins = "\x1b[?69$p";
constexpr const char* kSideMarginsOn = "\x1b[?69h";

// GNU screen holds a lone Esc while it reports the mouse, until the next key comes; there the
// mouse is left off, so that one Esc acts at once.
bool UnderGnuScreen() {
    const char* session = std::getenv("STY");
    const char* term = std::getenv("TERM");
    return session != nullptr && session[0] != '\0' && term != nullptr &&
           std::strncmp(term, "screen", 6) == 0;
}

bool NoColourWanted() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

void WriteAll(const char* next, std::size_t left) {
    while (left > 0) {
        ssize_t n = write(STDOUT_FILENO, next, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        next += n;
        left -= static_cast<std::size_t>(n);
    }
}

bool Described(const char* capability) {
    const char* value = tigetstr(capability);
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

bool LocaleIsUtf8() {
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// The input side is read as raw bytes by the host: no echo, no line editing, no flow
// control, no CR translation; Ctrl-C and Ctrl-Z still signal, Ctrl-\ comes through as a key.
// Output is not post-processed, so LF only moves the cursor down.
void SetModes(const termios& saved) {
    termios modes = saved;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    modes.c_lflag |= ISIG;
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    modes.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
}

}  // namespace

struct TerminalScreen::ScreenState {
    TerminalStrings strings;
    std::unique_ptr<ScreenWriter> writer;
    bool open = false;
    bool left = false;
    bool noticeShown = false;
    bool clearFirst = true;  // the next render repaints a blank screen
    bool askedMargins = false;
    int height = 0;
    int width = 0;
    std::size_t written = 0;
};

// All output goes here, one write per update; where the terminal's delays are made by
// time, the update is written up to each pause, which waits until the bytes have left.
void TerminalScreen::Emit(const std::string& bytes) {
    state_->written += bytes.size();
    if (!PausesByTime(state_->strings.padding) || bytes.find(kPauseMark) == std::string::npos) {
        WriteAll(bytes.data(), bytes.size());
        return;
    }
    std::size_t at = 0;
    for (std::size_t mark; (mark = bytes.find(kPauseMark, at)) != std::string::npos;) {
        WriteAll(bytes.data() + at, mark - at);
        const std::size_t end = bytes.find(';', mark);
        const long milliseconds = std::strtol(bytes.c_str() + mark + 1, nullptr, 10);
        tcdrain(STDOUT_FILENO);
        // A stop must stop: the way out writes the rest unpaused.
        terminal_signals::PauseUnlessStopping(milliseconds);
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    WriteAll(bytes.data() + at, bytes.size() - at);
}

std::size_t TerminalScreen::BytesWritten() const {
    return state_->written;
}

std::unique_ptr<TerminalScreen> TerminalScreen::Open(std::string& error) {
    // Loads the description, read once for the whole run.
    if (!TerminalDescribed(error)) return nullptr;
    std::unique_ptr<TerminalScreen> self(new TerminalScreen);
    tcgetattr(STDIN_FILENO, &self->saved_);
    self->state_ = std::make_unique<ScreenState>();
    auto& state = *self->state_;
    state.strings = LoadTerminalStrings();
    const TerminalStrings& strings = state.strings;

    auto& caps = self->capabilities_;
    caps.utf8 = LocaleIsUtf8();
    caps.lineDrawing = Described("acsc");
    caps.mouse = Described("kmous") && !UnderGnuScreen();
    caps.cursorShape = !strings.shapeSet.empty();
    caps.colour = strings.colours >= 8 && strings.pairs > 0 && !strings.setaf.empty() &&
                  !strings.setab.empty() && !NoColourWanted();
    caps.brightColours = caps.colour && strings.colours >= 16 && strings.pairs > 16 * 8;

    WriterOptions options;
    options.utf8 = caps.utf8;
    options.lineDrawing = caps.lineDrawing;
    options.colours = caps.colour;
    options.brightColours = caps.brightColours;
    options.localeCharacters = !caps.utf8;
    state.writer = std::make_unique<ScreenWriter>(strings, options);
    state.open = true;
    state.left = true;
    self->Enter();
    return self;
}

TerminalScreen::~TerminalScreen() {
    Close();
}

void TerminalScreen::ReadSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        state_->height = size.ws_row;
        state_->width = size.ws_col;
    } else {
        state_->height = tigetnum("lines");
        state_->width = tigetnum("cols");
    }
    state_->writer->SetSize(state_->width, state_->height);
}

bool TerminalScreen::Render(const Frame& frame, const std::vector<Damage>& damage) {
    if (state_->left) Enter();  // the screen comes back with the first frame after a Leave
    if (!LargeEnough()) {
        if (!state_->noticeShown) ShowNotice();
        return false;
    }
    // A cleared screen is drawn whole, whatever the damage says.
    bool repaint = state_->noticeShown || state_->clearFirst;
    state_->noticeShown = false;
    state_->clearFirst = false;
    std::string out =
        repaint ? state_->writer->Repaint(frame) : state_->writer->Change(frame, damage);
    // Asked once, when margins would first have helped (so a screen that never scrolls costs
    // nothing more), where the description names them in that mode's form; until an answer
    // says so, and anywhere else, they are neither used nor weighed.
    if (state_->writer->TakeMarginsWanted()) {
        if (state_->strings.smglr.find(kSideMarginsOn) != std::string::npos) {
            out += state_->writer->Ask(kAskSideMargins);
            state_->askedMargins = true;
        }
        state_->writer->UseSideMargins(false);
    }
    Emit(out);
    return true;
}

bool TerminalScreen::LargeEnough() const {
    return state_->height >= kFewestRows && state_->width >= kColumns;
}

int TerminalScreen::Rows() const {
    return state_->height;
}

void TerminalScreen::ShowNotice() {
    char text[128];
    std::snprintf(text, sizeof text,
                  "Quillwire needs a terminal of at least %d x %d (now %dx%d)\n"
                  "F10, Esc or Ctrl-C leaves",
                  kColumns, kFewestRows, state_->width, state_->height);
    Emit(state_->writer->Notice(text));
    state_->noticeShown = true;
}

void TerminalScreen::Resize() {
    ReadSize();
    state_->noticeShown = false;
    state_->clearFirst = true;
}

void TerminalScreen::RedrawAll() {
    state_->writer->Forget();
    state_->noticeShown = false;  // the size notice, if it shows, is drawn again too
    state_->clearFirst = true;
    SwitchModes(true);
}

void TerminalScreen::SwitchModes(bool on) {
    if (capabilities_.mouse)
        Emit(on ? kModesOn : kModesOff);
    else
        Emit(on ? kPasteOn : kPasteOff);
}

void TerminalScreen::Leave() {
    if (!state_ || !state_->open || state_->left) return;
    // The shell may hold the terminal already (a script around the program stops at once on
    // Ctrl-Z; a stopped program is told to end): giving it back from the background must not
    // stop the program on SIGTTOU, or it would stop again after fg and never end on kill.
    sigset_t ttou;
    sigset_t previous;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &previous);
    SwitchModes(false);
    std::string out = kMetaRestore + state_->writer->Finish();
    if (state_->height > 0) out += WithParameters(state_->strings.cup, state_->height - 1, 0);
    out += state_->strings.rmcup;
    Emit(out);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
    state_->left = true;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void TerminalScreen::Enter() {
    if (!state_ || !state_->open || !state_->left) return;
    state_->left = false;
    SetModes(saved_);
    Emit(state_->strings.smcup + state_->strings.enacs + kMetaSave);
    ReadSize();
    state_->noticeShown = false;
    RedrawAll();
}

void TerminalScreen::Close() {
    if (!state_ || !state_->open) return;
    Leave();
    state_->open = false;
    del_curterm(cur_term);
}

void TerminalScreen::ModeAnswered(int mode, int state) {
    // Set or reset, now or for good: the terminal has the mode, and the margins can be set.
    if (mode == kSideMarginsMode && state_->askedMargins)
        state_->writer->UseSideMargins(state >= 1 && state <= 3);
}

void TerminalScreen::Bell() {
    Emit(state_->strings.bel);
}

std::string TerminalScreen::ResetSequence() const {
    std::string reset = capabilities_.mouse ? kModesOff : kPasteOff;
    reset += kMetaRestore;
    const TerminalStrings& s = state_->strings;
    reset += s.shapeReset + s.sgr0 + s.cnorm + s.rmcup;
    if (state_->askedMargins) reset += s.mgc;  // a move may have been cut off inside them
    return reset;
}

}  // namespace qw::pc
