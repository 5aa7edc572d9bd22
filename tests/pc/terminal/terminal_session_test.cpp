// The terminal host in a real pseudo-terminal (tmux), through the demo program: what the
// terminal shows, the keys and mouse reports it decodes, and the terminal put back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "tests/support/eventually.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/process_state.hpp"
#include "tests/support/tmux_session.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

// Runs the demo named by QW_TERMINAL_DEMO in a tmux pane, feeds it keys, mouse reports, signals
// and new sizes, and judges it by the cells tmux shows, tmux's mode flags and files left by the
// shell. Each fixture test has its own temporary directory and one session. Start wraps the demo
// in a script that writes the terminal modes, standard error and exit status there; the file
// "after" comes last, so it marks the end of a run. Screen checks first wait for a known text,
// since the demo draws in its own time.
const std::string kDemo = QW_TERMINAL_DEMO;
// Indexed by PC colour 0-7. The PC keeps blue in bit 0 and red in bit 2, ANSI the other way round,
// so the two bits swap: PC 1 (blue) is ANSI 4, PC 3 (cyan, 011) is 6 (110).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A file that does not exist reads as the empty string, which WaitForStatus relies on while it
// polls.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// Rows count from 1, as the screen's Text takes them.
std::string Dump(const ShownScreen& screen) {
    std::string text;
    for (int row = 1; row <= static_cast<int>(screen.rows.size()); ++row)
        text += screen.Text(row) + "\n";
    return text;
}

class TerminalSession : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs, with no session
        // and an empty dir_.
        if (TmuxSession::TmuxPath().empty()) GTEST_SKIP() << "tmux is not installed";
        char pattern[] = "qw-terminal-XXXXXX";
        fs::path base = fs::temp_directory_path() / pattern;
        // mkdtemp writes the chosen name over the X's, so it needs a buffer of its own that may be
        // changed.
        std::string buffer = base.string();
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        // Set only once the directory exists: TearDown removes whatever dir_ names.
        dir_ = buffer;
    }
    void TearDown() override {
        // The session goes before the directory that its script writes into.
        session_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Starts the demo under a shell that records the terminal's modes before and after it,
    // and its exit status.
    void Start(const std::string& environment, const std::string& arguments = "") {
        // Only the directory and the program are quoted. The environment goes in bare, so that
        // "TERM=x NO_COLOR=1" splits into two assignments for env.
        std::string d = ShellQuote(dir_.string());
        // The order matters: "echo $?" must follow the demo directly to get its status, and
        // "after" is written last. The closing sleep keeps the pane alive, so its screen and flags
        // can still be asked for once the demo has ended.
        std::string script = "stty -g > " + d + "/before; env " + environment + " " +
                             ShellQuote(kDemo) + " " + arguments + " 2> " + d +
                             "/stderr; echo $? > " + d + "/status; stty -g > " + d +
                             "/after; exec sleep 60";
        session_ = std::make_unique<TmuxSession>(script);
        ASSERT_TRUE(session_->WaitForText(1, "Quillwire terminal check"))
            << Dump(session_->Capture());
    }

    // The demo's process: the shell's child.
    int DemoPid() {
        // Polled, as the shell may not have started its child yet. The result is 0 if none appears
        // in time, so callers check it before use. env replaces itself with the demo, so the pid
        // stays the same.
        int pid = 0;
        qw::test::Eventually([&] { return (pid = ChildOf(session_->PanePid())) != 0; });
        return pid;
    }

    // Waits for "after" to have content, not just to exist: the shell creates the file empty
    // before the command writes to it. By then "status" is complete too.
    bool WaitForStatus() {
        return qw::test::Eventually([&] { return !ReadFile(dir_ / "after").empty(); });
    }

    // Valid only after Start, or after a test has set session_ itself.
    TmuxSession& tmux() { return *session_; }

    fs::path dir_;
    std::unique_ptr<TmuxSession> session_;
};

// ---- what the terminal shows ---------------------------------------------------------------

struct ColourTerminal {
    const char* name;
    const char* term;
    bool bright;  // colours 8-15 for intense foregrounds, else bold
};

// GoogleTest finds this by the type's namespace and uses it to show the parameter in its messages.
void PrintTo(const ColourTerminal& terminal, std::ostream* os) {
    qw::test::PrintCase(terminal, os);
}

class ScreenColours : public TerminalSession,
                      public ::testing::WithParamInterface<ColourTerminal> {};

TEST_P(ScreenColours, TextAndColoursAsThePcShowsThem) {
    const auto& terminal = GetParam();
    Start(std::string("TERM=") + terminal.term);
    ShownScreen screen = tmux().Capture();
    // The two ways to show an intense colour: for base 7 it is foreground 15 without bold on a
    // bright terminal, and foreground 7 with bold on the other. Each excludes the other's marks.
    auto intense = [&](const ShownCell& cell, int base) {
        if (terminal.bright) return cell.foreground == base + 8 && !cell.bold;
        return cell.foreground == base && cell.bold;
    };

    // Title: bright white on blue (PC 1 is blue).
    EXPECT_TRUE(StartsWith(screen.Text(1), " Quillwire terminal check"));
    // Column 2 holds the "Q", as the row begins with a blank.
    EXPECT_TRUE(intense(screen.At(1, 2), 7));
    EXPECT_EQ(screen.At(1, 2).background, 4);
    // Frame, shades, smiley and accented letters in code page 437, yellow on blue.
    EXPECT_TRUE(StartsWith(screen.Text(3), " \u2554\u2550\u2550")) << screen.Text(3);
    EXPECT_TRUE(
        StartsWith(screen.Text(4), " \u2551 Boxes \u2591\u2592\u2593\u2588 \u263a \u00e9t\u00e9"))
        << screen.Text(4);
    EXPECT_TRUE(intense(screen.At(3, 2), 3));
    EXPECT_EQ(screen.At(3, 2).background, 4);
    // Every PC foreground, then every background.
    for (int colour = 0; colour < 16; ++colour) {
        SCOPED_TRACE("PC foreground " + std::to_string(colour));
        // The letters A to P stand in every second column: colour 9 is "J" in column 20.
        ShownCell cell = screen.At(7, 2 + 2 * colour);
        EXPECT_EQ(cell.ch, static_cast<char32_t>('A' + colour));
        if (colour < 8) {
            EXPECT_EQ(cell.foreground, kAnsiOfPc[colour]);
            EXPECT_FALSE(cell.bold);
        } else {
            // Colour 12, light red, has base kAnsiOfPc[4] = 1, so it shows as 9, or as bold 1.
            EXPECT_TRUE(intense(cell, kAnsiOfPc[colour - 8]));
        }
    }
    // Eight backgrounds only: the attribute's top bit means blinking, as the 8Ch cell below shows.
    for (int colour = 0; colour < 8; ++colour)
        EXPECT_EQ(screen.At(8, 2 + 2 * colour).background, kAnsiOfPc[colour]) << "PC " << colour;
    // Attribute 8Ch: blinking light red.
    EXPECT_TRUE(screen.At(8, 20).blink);
    // The low half of 8Ch is 12, that is 8 + 4, and PC 4 is ANSI 1.
    EXPECT_TRUE(intense(screen.At(8, 20), 1));
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenColours,
                         ::testing::Values(ColourTerminal{"SixteenColours", "tmux-256color", true},
                                           ColourTerminal{"EightColours", "xterm", false}),
                         qw::test::CaseName{});

TEST_F(TerminalSession, NoColorShowsMonochromeRenditions) {
    Start("TERM=tmux-256color NO_COLOR=1");
    ShownScreen screen = tmux().Capture();
    for (int column : {2, 10, 30})
        for (int row : {1, 3, 7, 8}) {
            EXPECT_EQ(screen.At(row, column).foreground, -1) << row << "," << column;
            EXPECT_EQ(screen.At(row, column).background, -1) << row << "," << column;
        }
    EXPECT_TRUE(screen.At(1, 2).bold);        // 1Fh: intense
    EXPECT_TRUE(screen.At(25, 2).reverse);    // 70h: reverse
    // Same layout as the colour test, column 2 + 2 * colour: column 4 is colour 1 and column 20 is
    // colour 9.
    EXPECT_TRUE(screen.At(7, 4).underline);   // 01h: underline
    EXPECT_TRUE(screen.At(7, 20).underline);  // 09h: intense underline
    EXPECT_TRUE(screen.At(7, 20).bold);
    // Column 2 of this row holds an "A" when colours are on; black on black has to stay invisible
    // without them.
    EXPECT_EQ(screen.At(7, 2).ch, U' ');  // 00h: nothing shows
    EXPECT_TRUE(screen.At(8, 20).blink);
}

// ---- keys and the mouse ----------------------------------------------------------------------

struct SentKey {
    std::string tmuxName;  // what tmux is told to type ("-l" text when literal)
    bool literal;
    int ch;
    int scan;
};

class KeysInTerminal : public TerminalSession, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeysInTerminal, ModifiedAndPlainKeysArriveAsPcKeystrokes) {
    Start(std::string("TERM=") + GetParam());
    // Shift, Ctrl and Alt each give the function keys a run of scan codes of their own: Ctrl
    // starts at 94, so C-F5 is 94 + 4 = 98, and Alt at 104, so M-F10 is 104 + 9 = 113. Alt with a
    // letter keeps the letter key's scan code and loses the character.
    const std::vector<SentKey> keys = {
        {"F1", false, 0, 59},       {"S-F1", false, 0, 84},   {"C-F5", false, 0, 98},
        {"M-F10", false, 0, 113},   {"BTab", false, 0, 15},   {"C-Left", false, 0, 115},
        {"C-Right", false, 0, 116}, {"C-End", false, 0, 117}, {"M-c", false, 0, 46},
        {"M-r", false, 0, 19},      {"Home", false, 0, 71},   {"PPage", false, 0, 73},
        {"Escape", false, 27, 1},   {"BSpace", false, 8, 14}, {"Enter", false, 13, 28},
        {"\u00e9", true, 130, 0},   {"\u2591", true, 176, 0},
    };
    for (const auto& key : keys) {
        // Literal text is typed as it stands; other entries are looked up as tmux key names.
        if (key.literal)
            tmux().SendLiteral(key.tmuxName);
        else
            tmux().SendKeys({key.tmuxName});
        char expected[40];
        // The full stop closes the number, so "scan=1." cannot match a row that shows "scan=15.".
        std::snprintf(expected, sizeof expected, "Key: ch=%d scan=%d.", key.ch, key.scan);
        EXPECT_TRUE(tmux().WaitForText(10, expected))
            << key.tmuxName << " shows " << tmux().Capture().Text(10);
        tmux().SendKeys({"a"});  // something else in between, so a repeat is seen
        EXPECT_TRUE(tmux().WaitForText(10, "ch=97 ")) << tmux().Capture().Text(10);
    }
}

// TERM reaches only the demo, through env; the same table must hold under each description.
INSTANTIATE_TEST_SUITE_P(Terminals, KeysInTerminal,
                         ::testing::Values("tmux-256color", "xterm-256color", "screen", "linux"),
                         qw::test::CaseName{});

TEST_F(TerminalSession, MousePressDragAndReleaseReachTheDriver) {
    Start("TERM=tmux-256color");
    // Two flags side by side: SGR reports, and reports of movement while a button is held. The
    // second is what makes drags arrive.
    EXPECT_EQ(tmux().Format("#{mouse_sgr_flag}#{mouse_button_flag}"), "11");
    // An SGR report gives button, column, row, then "M" for a press: 10;5 is column 10, row 5.
    tmux().SendBytes("\x1b[<0;10;5M");
    EXPECT_TRUE(tmux().WaitForText(11, "row=5 col=10 buttons=1 presses=1 0 0."))
        << tmux().Capture().Text(11);
    // 32 is added for movement, so 32 is a drag with button 0 held. The place changes, the press
    // count does not.
    tmux().SendBytes("\x1b[<32;12;6M");
    EXPECT_TRUE(tmux().WaitForText(11, "row=6 col=12 buttons=1 presses=1 0 0."))
        << tmux().Capture().Text(11);
    // A small "m" is a release.
    tmux().SendBytes("\x1b[<0;12;6m");
    EXPECT_TRUE(tmux().WaitForText(11, "row=6 col=12 buttons=0 presses=1 0 0."))
        << tmux().Capture().Text(11);
    // Press and release of button 2, the right one, in a single write: the button is up again when
    // the row is drawn, so only the second count shows that the press was not lost.
    tmux().SendBytes("\x1b[<2;1;1M\x1b[<2;1;1m");
    EXPECT_TRUE(tmux().WaitForText(11, "row=1 col=1 buttons=0 presses=1 1 0."))
        << tmux().Capture().Text(11);
}

// ---- the terminal put back -------------------------------------------------------------------

struct Ending {
    const char* name;
    int signal;  // 0: the program's own 'q'; -1: a crash on '!'
    int status;  // as the shell saw it
};

void PrintTo(const Ending& ending, std::ostream* os) {
    *os << ending.name;
}

class TerminalRestored : public TerminalSession, public ::testing::WithParamInterface<Ending> {};

TEST_P(TerminalRestored, ModesScreenAndMouseAreAsBefore) {
    const Ending& ending = GetParam();
    Start("TERM=tmux-256color", ending.signal < 0 ? "--crash-key" : "");
    // Shows that the demo did switch these modes on; without that, finding them off at the end
    // would prove nothing.
    ASSERT_EQ(tmux().Format("#{alternate_on}#{mouse_sgr_flag}"), "11");
    int pid = DemoPid();
    ASSERT_NE(pid, 0);
    // The signal goes straight to the demo's process; the other endings are keys typed in the
    // pane.
    if (ending.signal > 0)
        kill(pid, ending.signal);
    else
        tmux().SendKeys({ending.signal < 0 ? "!" : "q"});
    ASSERT_TRUE(WaitForStatus()) << Dump(tmux().Capture());
    EXPECT_EQ(ReadFile(dir_ / "status"), std::to_string(ending.status) + "\n");
    // stty -g prints all the modes as one line, so equal text means equal settings.
    EXPECT_EQ(ReadFile(dir_ / "after"), ReadFile(dir_ / "before"));
    // Alternate screen and both mouse modes off, cursor visible.
    EXPECT_EQ(tmux().Format("#{alternate_on}#{mouse_sgr_flag}#{mouse_button_flag}#{cursor_flag}"),
              "0001");
}

// A shell reports death by a signal as 128 plus its number: SIGTERM is 15, so 143.
INSTANTIATE_TEST_SUITE_P(Endings, TerminalRestored,
                         ::testing::Values(Ending{"QuitKey", 0, 0},
                                           Ending{"Sigterm", SIGTERM, 128 + SIGTERM},
                                           Ending{"Sighup", SIGHUP, 128 + SIGHUP},
                                           Ending{"Sigint", SIGINT, 128 + SIGINT},
                                           Ending{"Crash", -1, 128 + SIGSEGV}),
                         qw::test::CaseName{});

// Stopping needs job control, so the demo runs from an interactive shell as a user's would.
TEST_F(TerminalSession, CtrlZLeavesTheScreenAndFgRedraws) {
    // exec makes the interactive bash the pane's own process, so DemoPid finds the demo as its
    // child. The two options keep the user's startup files out.
    session_ = std::make_unique<TmuxSession>("exec bash --norc --noprofile -i");
    tmux().SendLiteral("env TERM=tmux-256color " + ShellQuote(kDemo));
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(tmux().WaitForText(1, "Quillwire terminal check")) << Dump(tmux().Capture());
    int pid = DemoPid();
    ASSERT_NE(pid, 0);
    // Recording starts after the demo has set up the terminal, so the first restore found below
    // belongs to the stop, not to the start.
    tmux().RecordOutput((dir_ / "output").string());
    tmux().SendKeys({"C-z"});
    // "T" is the state of a stopped process. The flags are polled apart from it, as tmux may read
    // the last output a little later.
    EXPECT_TRUE(qw::test::Eventually([&] { return qw::test::ProcessState(pid) == 'T'; }));
    EXPECT_TRUE(qw::test::Eventually(
        [&] { return tmux().Format("#{alternate_on}#{mouse_sgr_flag}") == "00"; }));
    tmux().SendLiteral("fg");
    tmux().SendKeys({"Enter"});
    EXPECT_TRUE(tmux().WaitForText(1, "Quillwire terminal check")) << Dump(tmux().Capture());
    EXPECT_EQ(tmux().Format("#{alternate_on}#{mouse_sgr_flag}"), "11");
    tmux().SendKeys({"x"});
    EXPECT_TRUE(tmux().WaitForText(10, "ch=120 ")) << tmux().Capture().Text(10);
    // Alt sends Esc and the key while the program has the terminal: the terminal's own
    // setting is restored on leaving it, and saved before it is asked for on taking it again.
    const std::string output = ReadFile(dir_ / "output");
    // Each search starts where the one before it matched, so the three must come in this order:
    // restored on the stop, saved on the return, then set. The last has a semicolon before it
    // because the mode is set in one sequence together with others.
    const std::size_t restored = output.find("\x1b[?1036r");
    ASSERT_NE(restored, std::string::npos);
    const std::size_t saved = output.find("\x1b[?1036s", restored);
    ASSERT_NE(saved, std::string::npos);
    EXPECT_NE(output.find(";1036h", saved), std::string::npos);
}

TEST_F(TerminalSession, SmallTerminalShowsANoticeUntilLargeEnough) {
    Start("TERM=tmux-256color");
    tmux().Resize(60, 20);
    EXPECT_TRUE(tmux().WaitForText(1, "Quillwire needs a terminal of at least 80 x 24 (now 60x20)"))
        << Dump(tmux().Capture());
    EXPECT_TRUE(tmux().WaitForText(2, "F10, Esc or Ctrl-C leaves")) << Dump(tmux().Capture());
    tmux().SendKeys({"F1"});  // unseen, so not taken
    tmux().Resize(80, 25);
    EXPECT_TRUE(tmux().WaitForText(1, "Quillwire terminal check")) << Dump(tmux().Capture());
    ShownScreen screen = tmux().Capture();
    // Row 8, column 4 is the cell with PC background 1, so the colours are back along with the
    // text.
    EXPECT_EQ(screen.At(8, 4).background, 4);
    EXPECT_TRUE(StartsWith(screen.Text(10), " Key: none")) << screen.Text(10);
}

// Narrower than its lines, the notice breaks at blanks: no number is split across rows.
struct NarrowNotice {
    const char* name;
    int columns;
    // The whole text of each row, from the top of the screen.
    std::vector<std::string> rows;
};
void PrintTo(const NarrowNotice& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}
class NarrowNoticeTest : public TerminalSession,
                         public ::testing::WithParamInterface<NarrowNotice> {};

TEST_P(NarrowNoticeTest, BreaksAtBlanks) {
    Start("TERM=tmux-256color");
    tmux().Resize(GetParam().columns, 20);
    const auto& rows = GetParam().rows;
    // The last line on its expected row shows that the notice has been laid out for the new width.
    ASSERT_TRUE(tmux().WaitForText(static_cast<int>(rows.size()), rows.back()))
        << Dump(tmux().Capture());
    const ShownScreen screen = tmux().Capture();
    // Compared whole, not by their beginnings, so a word left on the wrong row fails.
    for (std::size_t row = 0; row < rows.size(); ++row)
        EXPECT_EQ(screen.Text(static_cast<int>(row) + 1), rows[row]) << Dump(screen);
}

// At 39 columns the first row takes 38 characters, and " 80" would make it 41. At 20, "terminal of
// at least" fills the row exactly, while "F10, Esc or Ctrl-C" has 18 and no room for " leaves".
INSTANTIATE_TEST_SUITE_P(
    Widths, NarrowNoticeTest,
    ::testing::Values(NarrowNotice{"Columns39",
                                   39,
                                   {"Quillwire needs a terminal of at least", "80 x 24 (now 39x20)",
                                    "F10, Esc or Ctrl-C leaves"}},
                      NarrowNotice{"Columns20",
                                   20,
                                   {"Quillwire needs a", "terminal of at least",
                                    "80 x 24 (now 20x20)", "F10, Esc or Ctrl-C", "leaves"}}),
    qw::test::CaseName{});

struct NoticeLeave {
    const char* name;  // the key, as tmux names it
    int status;
};

void PrintTo(const NoticeLeave& leave, std::ostream* os) {
    *os << leave.name;
}

class LeavingTheNotice : public TerminalSession,
                         public ::testing::WithParamInterface<NoticeLeave> {};

// One row short of the PC's screen still runs; below that the notice shows, and the keys
// it names leave, the terminal given back as it was.
TEST_P(LeavingTheNotice, TheKeyItNamesLeaves) {
    Start("TERM=tmux-256color");
    tmux().Resize(80, 24);
    tmux().SendKeys({"x"});
    // The demo uses both edge rows: the top one goes, and row 10 shows on row 9.
    EXPECT_TRUE(tmux().WaitForText(9, " Key: ch=120 ")) << Dump(tmux().Capture());
    // Row 25 of the PC's screen, shown one row higher.
    EXPECT_TRUE(StartsWith(tmux().Capture().Text(24), " q quits"));
    // The height is still enough here: one missing column brings the notice by itself.
    tmux().Resize(79, 24);
    ASSERT_TRUE(tmux().WaitForText(1, "Quillwire needs a terminal of at least 80 x 24 (now 79x24)"))
        << Dump(tmux().Capture());
    tmux().SendKeys({GetParam().name});
    ASSERT_TRUE(WaitForStatus()) << Dump(tmux().Capture());
    EXPECT_EQ(ReadFile(dir_ / "status"), std::to_string(GetParam().status) + "\n");
    EXPECT_EQ(ReadFile(dir_ / "after"), ReadFile(dir_ / "before"));
}

// Ctrl-C gives 130, the 128 + 2 a shell reports for SIGINT; the other two keys are an ordinary
// exit.
INSTANTIATE_TEST_SUITE_P(Keys, LeavingTheNotice,
                         ::testing::Values(NoticeLeave{"F10", 0}, NoticeLeave{"Escape", 0},
                                           NoticeLeave{"C-c", 130}),
                         qw::test::CaseName{});

TEST_F(TerminalSession, UnknownTerminalTypeIsRefusedWithOneLine) {
    std::string d = ShellQuote(dir_.string());
    // Start would wait for a title that never comes, so the script is written out here. The exit
    // status goes into "after", the file WaitForStatus polls; in this test it holds no terminal
    // modes.
    session_ = std::make_unique<TmuxSession>("env TERM=no-such-terminal " + ShellQuote(kDemo) +
                                             " 2> " + d + "/stderr; echo $? > " + d + "/after");
    ASSERT_TRUE(WaitForStatus());
    EXPECT_EQ(ReadFile(dir_ / "after"), "1\n");
    // The whole of standard error is compared, so a second line would fail.
    EXPECT_EQ(ReadFile(dir_ / "stderr"), "quillwire: unknown terminal type \"no-such-terminal\"\n");
}

// Outside the fixture, so it runs without tmux too. 2>&1 puts the message into the output that
// RunCommand returns.
TEST(TerminalRequired, WithoutATerminalOneLineAndFailure) {
    CommandResult result = RunCommand({"sh", "-c", ShellQuote(kDemo) + " 2>&1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "quillwire: needs a terminal\n");
}

}  // namespace
}  // namespace qw::test
