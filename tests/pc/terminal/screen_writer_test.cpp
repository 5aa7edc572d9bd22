// The screen writer's bytes for typical frame changes, on real terminal descriptions: the
// exact sequences, so that a wasted byte shows as a failure.
#define NCURSES_NOMACROS
#include "pc/terminal/internal/screen_writer.hpp"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/named_cases.hpp"
#include "tests/support/test_locales.hpp"

namespace qw::pc {
namespace {

constexpr std::uint8_t kGreyOnBlue = 0x17;
constexpr std::uint8_t kBlackOnGrey = 0x70;
constexpr std::uint8_t kYellowOnBlue = 0x1E;

void Paint(Frame& frame, int row, int first, int last, std::uint8_t attr) {
    for (int column = first; column <= last; ++column)
        frame.cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)].attr = attr;
}

void Put(Frame& frame, int row, int column, std::uint8_t ch, std::uint8_t attr = kGreyOnBlue) {
    auto& cell = frame.cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
    cell.ch = ch;
    cell.attr = attr;
}

// A frame whose cursor has no place on the screen, so the bytes are the change alone.
Frame Blank() {
    Frame frame;
    for (auto& cell : frame.cells) cell = FrameCell{' ', kGreyOnBlue};
    frame.cursorRow = 0;
    return frame;
}

struct WriterCase {
    const char* name;
    const char* term;
    bool utf8;
    std::function<void(Frame&)> before;
    std::function<void(Frame&)> after;
    std::string expected;  // the bytes for the change from before to after
};

void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << c.name;
}

void Nothing(Frame&) {}

void BarOnRow6(Frame& f) {
    Paint(f, 6, 2, 10, kBlackOnGrey);
}

void BarOnRow5(Frame& f) {
    Paint(f, 5, 2, 10, kBlackOnGrey);
}

void Digits(Frame& f, int shift) {
    for (int row = 3; row <= 12; ++row)
        Put(f, row, 8, static_cast<std::uint8_t>('0' + (row + shift) % 10));
}

const WriterCase kCases[] = {
    {"MarkIsMoveAndGlyph", "xterm-256color", true, Nothing, [](Frame& f) { Put(f, 5, 3, 0xFB); },
     "\x1b[5;3H\xe2\x88\x9a"},
    {"BarMovesUpOneRow", "xterm-256color", true, BarOnRow6,
     [](Frame& f) {
         Paint(f, 6, 2, 10, kGreyOnBlue);
         BarOnRow5(f);
     },
     // The old bar's blanks reach the row's end: erased there, in their colours (bce).
     "\x1b[5;2H\x1b[30;47m\x1b[9X\n\x1b[37;44m\x1b[K"},
    {"LongBlankRunIsErasedByCount", "xterm-256color", true,
     [](Frame& f) {
         for (int column = 5; column <= 40; ++column) Put(f, 8, column, 'x');
         Put(f, 8, 60, 'Z');
     },
     [](Frame& f) {
         for (int column = 5; column <= 40; ++column) Put(f, 8, column, ' ');
     },
     "\x1b[8;5H\x1b[36X"},
    {"ShortBlankRunIsSpaces", "xterm-256color", true,
     [](Frame& f) {
         Put(f, 8, 5, 'x');
         Put(f, 8, 6, 'y');
         Put(f, 8, 60, 'Z');
     },
     [](Frame& f) {
         Put(f, 8, 5, ' ');
         Put(f, 8, 6, ' ');
     },
     "\x1b[8;5H  "},
    {"ScrolledDigitsGoDownByLineFeed", "xterm-256color", true, [](Frame& f) { Digits(f, 0); },
     [](Frame& f) { Digits(f, 1); }, "\x1b[3;8H4\n\b5\n\b6\n\b7\n\b8\n\b9\n\b0\n\b1\n\b2\n\b3"},
    {"ShortGapIsRewritten", "xterm-256color", true, Nothing,
     [](Frame& f) {
         Put(f, 10, 5, 'A');
         Put(f, 10, 8, 'B');
     },
     "\x1b[10;5HA  B"},
    {"LongGapIsMovedOver", "xterm-256color", true, Nothing,
     [](Frame& f) {
         Put(f, 10, 5, 'A');
         Put(f, 10, 30, 'B');
     },
     "\x1b[10;5HA\x1b[24CB"},
    {"BrightForegroundIsOneParameter", "xterm-256color", true, Nothing,
     [](Frame& f) { Put(f, 2, 2, 'X', kYellowOnBlue); }, "\x1b[2;2H\x1b[93mX"},
    {"BrightForegroundBackToGrey", "xterm-256color", true,
     [](Frame& f) { Put(f, 25, 80, 'Z', 0x0F); }, [](Frame& f) { Put(f, 25, 80, 'Z', 0x07); },
     "\x1b[25;80H\x1b[37mZ"},
    {"EightColoursShowIntenseAsBold", "linux", false, Nothing,
     [](Frame& f) { Put(f, 2, 2, 'X', kYellowOnBlue); }, "\x1b[2;2H\x1b[1;33mX"},
    {"LineDrawingSwitchesOnlyAroundBoxCells", "linux", false, Nothing,
     [](Frame& f) {
         Put(f, 1, 1, 0xDA);
         Put(f, 1, 2, 0xC4);
         Put(f, 1, 3, 'A');
     },
     "\x1b[H\x0elq\x0f"
     "A"},
    // The last cell leaves the cursor waiting to wrap: only an absolute move is safe after it.
    // Turning blink off and both colours costs more than a reset with the new colours.
    {"ResetIsUsedWhenShorter", "xterm-256color", true, [](Frame& f) { Put(f, 25, 80, 'Z', 0x9E); },
     [](Frame& f) { Put(f, 25, 80, 'Z', 0x70); }, "\x1b[25;80H\x1b[0;30;47mZ"},
};

class ScreenWriterBytes : public ::testing::TestWithParam<WriterCase> {
  protected:
    static TerminalStrings Load(const char* term) {
        int error = 0;
        EXPECT_EQ(setupterm(term, STDOUT_FILENO, &error), OK) << term;
        return LoadTerminalStrings();
    }
};

TEST_P(ScreenWriterBytes, SendsExactlyTheChange) {
    const WriterCase& c = GetParam();
    TerminalStrings strings = Load(c.term);
    WriterOptions options{c.utf8, true, true, strings.colours >= 16};
    ScreenWriter writer(strings, options);
    Frame before = Blank();
    c.before(before);
    Frame after = before;
    c.after(after);

    DisplayBuffer shown;
    writer.Clear();
    writer.Update(before, shown.Diff(before));
    shown.Commit(before);
    EXPECT_EQ(writer.Update(after, shown.Diff(after)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, ScreenWriterBytes, ::testing::ValuesIn(kCases),
                         qw::test::CaseName{});

TEST(ScreenWriterChange, ClearsWhenThatIsCheaperThanTheChangedRuns) {
    int error = 0;
    ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &error), OK);
    TerminalStrings strings = LoadTerminalStrings();
    ScreenWriter writer(strings, WriterOptions{true, true, true, true});
    Frame full = Blank();
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) Put(full, row, column, 'x');
    DisplayBuffer shown;
    writer.Repaint(full);
    shown.Commit(full);
    const Frame blank = Blank();
    EXPECT_EQ(writer.Change(blank, shown.Diff(blank)),
              strings.sgr0 + "\x1b[37;44m" + strings.clear);
    // A small change stays a change.
    Frame marked = blank;
    Put(marked, 5, 3, 0xFB);
    shown.Commit(blank);
    EXPECT_EQ(writer.Change(marked, shown.Diff(marked)), "\x1b[5;3H\xe2\x88\x9a");
}

// A terminal larger than the PC's screen is cleared in its own default, so whatever lies
// beyond the 80 x 25 cells shows one neutral colour however the frame is coloured; one of the
// PC's size is cleared in the frame's own blank colour.
struct MarginCase {
    const char* name;
    int width;
    int height;
    bool defaultClear;
};
void PrintTo(const MarginCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}
class ScreenWriterMargin : public ::testing::TestWithParam<MarginCase> {};

TEST_P(ScreenWriterMargin, ClearsBeyondThePcScreenInTheTerminalDefault) {
    int error = 0;
    ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &error), OK);
    TerminalStrings strings = LoadTerminalStrings();
    ScreenWriter writer(strings, WriterOptions{true, true, true, true});
    writer.SetSize(GetParam().width, GetParam().height);
    const std::string out = writer.Repaint(Blank());
    const std::string expectedStart = GetParam().defaultClear
                                          ? strings.sgr0 + strings.clear
                                          : strings.sgr0 + "\x1b[37;44m" + strings.clear;
    EXPECT_EQ(out.substr(0, expectedStart.size()), expectedStart);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenWriterMargin,
                         ::testing::Values(MarginCase{"PcScreen", 80, 25, false},
                                           MarginCase{"ShortByOneRow", 80, 24, false},
                                           MarginCase{"Wider", 81, 25, true},
                                           MarginCase{"Taller", 80, 26, true},
                                           MarginCase{"Grown", 100, 30, true}),
                         qw::test::CaseName{});

// In a locale of an 8-bit character set, a cell that set has is drawn as its own byte; only
// what it lacks, or has only at 0x80-0x9F (which the terminal takes for a control), gets
// the line-drawing set or the plain stand-in.
struct LocaleGlyphCase {
    const char* name;
    const char* locale;
    const char* charset;
    std::vector<std::pair<std::uint8_t, std::string>> cells;  // code page 437, bytes drawn
};

void PrintTo(const LocaleGlyphCase& c, std::ostream* out) {
    *out << c.name;
}

class ScreenWriterLocale : public ::testing::TestWithParam<LocaleGlyphCase> {};

TEST_P(ScreenWriterLocale, DrawsWhatTheLocaleHasAsItself) {
    const LocaleGlyphCase& c = GetParam();
    char folder[] = "/tmp/quillwire-locales-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string name = test::CompileLocale(folder, c.locale, c.charset);
    if (name.empty()) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "localedef cannot compile " << c.locale << "." << c.charset;
    }
    const test::ScopedLocale locale(name, folder);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(locale.set());
    int error = 0;
    ASSERT_EQ(setupterm("xterm", STDOUT_FILENO, &error), OK);
    const TerminalStrings strings = LoadTerminalStrings();
    const Frame blank = Blank();
    for (const auto& [code, drawn] : c.cells) {
        SCOPED_TRACE(::testing::Message() << "code page 437 " << std::hex << int{code});
        ScreenWriter writer(strings, WriterOptions{false, true, false, false, true});
        writer.Clear();
        writer.Update(blank, {});
        DisplayBuffer shown;
        shown.Commit(blank);
        Frame frame = blank;
        Put(frame, 3, 3, code);
        const std::string out = writer.Update(frame, shown.Diff(frame));
        // The motion, the line-drawing set where it is used, and the cell.
        const std::string expected = "\x1b[3;3H" + drawn;
        EXPECT_EQ(out, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, ScreenWriterLocale,
    ::testing::Values(
        // e acute, u umlaut, micro, ae, one half, paragraph as themselves; a box line is
        // no Latin-1 character and comes from the line-drawing set, the alpha as "a".
        LocaleGlyphCase{"Latin1",
                        "de_DE",
                        "ISO-8859-1",
                        {{0x82, "\xE9"},
                         {0x81, "\xFC"},
                         {0xE6, "\xB5"},
                         {0x91, "\xE6"},
                         {0xAB, "\xBD"},
                         {0x14, "\xB6"},
                         {0xC4, "\x1b(0q"},
                         {0xE0, "a"}}},
        // KOI8-R has the double lines from 0xA0 up (drawn as themselves), the single ones
        // and the degree sign at 0x80-0x9F (so the line-drawing set draws them), and no
        // e acute.
        LocaleGlyphCase{
            "Koi8r",
            "ru_RU",
            "KOI8-R",
            {{0xCD, "\xA0"}, {0xBA, "\xA1"}, {0xC4, "\x1b(0q"}, {0xF8, "\x1b(0f"}, {0x82, "e"}}},
        // Greek letters and the one-half sign of ISO-8859-7.
        LocaleGlyphCase{
            "Greek",
            "el_GR",
            "ISO-8859-7",
            {{0xE0, "\xE1"}, {0xE3, "\xF0"}, {0xE4, "\xD3"}, {0xAB, "\xBD"}, {0x82, "e"}}}),
    qw::test::CaseName{});

TEST(ScreenWriterCursor, ShownAtTheFrameCursorWithItsShapeOnce) {
    int error = 0;
    ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &error), OK);
    TerminalStrings strings = LoadTerminalStrings();
    ScreenWriter writer(strings, WriterOptions{true, true, true, true});
    Frame frame = Blank();
    frame.cursorVisible = true;
    frame.cursorRow = 3;
    frame.cursorColumn = 7;
    writer.Clear();
    const std::string shape = WithParameters(strings.shapeSet, 3);
    EXPECT_EQ(writer.Update(frame, {}), "\x1b[3;7H" + strings.cnorm + shape);
    EXPECT_EQ(writer.Update(frame, {}), "");
    frame.cursorVisible = false;
    EXPECT_EQ(writer.Update(frame, {}), strings.civis);
}

// A hidden cursor still stands where the frame keeps it, after whatever was drawn: where a
// screen reader reads, and where a terminal that cannot hide it shows it. Only rows the
// terminal has count.
struct HiddenCursorCase {
    const char* name;
    const char* term;
    int height;
    int row, column;     // the frame's hidden cursor
    std::string cursor;  // the bytes after the drawn cell, from (5, 4)
};
void PrintTo(const HiddenCursorCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}
class ScreenWriterHiddenCursor : public ::testing::TestWithParam<HiddenCursorCase> {};

TEST_P(ScreenWriterHiddenCursor, StandsAtTheFramesPlace) {
    const HiddenCursorCase& c = GetParam();
    int error = 0;
    ASSERT_EQ(setupterm(c.term, STDOUT_FILENO, &error), OK);
    TerminalStrings strings = LoadTerminalStrings();
    ScreenWriter writer(strings, WriterOptions{false, false, false, false});
    writer.SetSize(kColumns, c.height);
    Frame frame = Blank();
    frame.cursorRow = c.row;
    frame.cursorColumn = c.column;
    writer.Clear();
    Put(frame, 5, 3, 'X');
    // Hidden first where the terminal can hide it; then the cell, which leaves it at (5, 4).
    const std::string drawn = strings.civis + "\x1b[5;3HX";
    EXPECT_EQ(writer.Update(frame, {{5, 3, 3}}), drawn + c.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ScreenWriterHiddenCursor,
    ::testing::Values(HiddenCursorCase{"OnAListItem", "xterm-256color", 25, 12, 4, "\x1b[7B"},
                      HiddenCursorCase{"WhereTheCellWasDrawn", "xterm-256color", 25, 5, 4, ""},
                      // A mark in the cell that keeps the focus: the mark, then one step back.
                      HiddenCursorCase{"OnTheCellJustDrawn", "xterm-256color", 25, 5, 3, "\b"},
                      HiddenCursorCase{"AtTheRowsStart", "xterm-256color", 25, 5, 1, "\r"},
                      HiddenCursorCase{"OnAVt100ThatCannotHideIt", "vt100", 25, 12, 4, "\x1b[7B"},
                      HiddenCursorCase{"PastTheTerminalsRows", "xterm-256color", 24, 25, 4, ""}),
    qw::test::CaseName{});

// Outside UTF-8 a box corner goes in the line-drawing set as the description's acsc pairs
// say: the VT100 letter itself on a vt100, the console's own code on a PC-style one (ansi),
// and as ASCII where the set lacks it.
TEST(ScreenWriterLineDrawing, SendsWhatTheAcscPairsName) {
    struct Case {
        const char* term;
        std::string corner;  // what stands for the upper left corner, 0xDA
    };
    for (const Case& c : {Case{"vt100", "l"}, Case{"ansi", "\xDA"}}) {
        SCOPED_TRACE(c.term);
        int error = 0;
        ASSERT_EQ(setupterm(c.term, STDOUT_FILENO, &error), OK);
        TerminalStrings strings = LoadTerminalStrings();
        ScreenWriter writer(strings, WriterOptions{false, true, false, false});
        Frame frame = Blank();
        Put(frame, 2, 2, 0xDA);
        writer.Clear();
        const std::string bytes = writer.Update(frame, {{2, 2, 2}});
        EXPECT_NE(bytes.find(strings.smacs + c.corner), std::string::npos) << bytes;
        strings.acsc = "qqxx";  // no corner in the set
        ScreenWriter plain(strings, WriterOptions{false, true, false, false});
        plain.Clear();
        EXPECT_EQ(plain.Update(frame, {{2, 2, 2}}).find(strings.smacs), std::string::npos);
        del_curterm(cur_term);  // the next type's description replaces it
    }
}

}  // namespace
}  // namespace qw::pc
