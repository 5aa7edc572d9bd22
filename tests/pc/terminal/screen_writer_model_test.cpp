// The screen writer's bytes replayed on a model terminal reproduce every frame cell by cell,
// with the erase operations in use: on a terminal that erases in the current background and
// on one that erases in its own, for whole-screen changes and for small ones; and a list of
// varied names scrolled by the terminal's own row moves, with whichever of them it has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "base/cp437/cp437.hpp"
#include "pc/terminal/internal/attribute_style.hpp"
#include "pc/terminal/internal/screen_writer.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/vterm_screen.hpp"

// Last: its capability names are macros.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace qw::pc {
namespace {

using qw::test::VtermScreen;

void Fill(Frame& frame, int top, int left, int bottom, int right, std::uint8_t ch,
          std::uint8_t attr) {
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            frame.cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] = {ch, attr};
}

void Text(Frame& frame, int row, int column, const std::string& text, std::uint8_t attr) {
    for (char c : text) {
        frame.cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] = {
            static_cast<std::uint8_t>(c), attr};
        ++column;
    }
}

// Screens of the kind the program shows: a title bar, a box with its shadow, a list with
// its highlight, a status line, and a whole screen of text on black.
Frame MainScreen() {
    Frame frame;
    Fill(frame, 1, 1, 25, 80, ' ', 0x17);
    Fill(frame, 1, 1, 1, 80, ' ', 0x4F);
    Text(frame, 1, 30, "Send a message", 0x4F);
    Fill(frame, 8, 20, 14, 60, ' ', 0x70);
    Fill(frame, 8, 20, 8, 60, 0xC4, 0x70);
    Text(frame, 10, 22, "What server to send message to", 0x70);
    Fill(frame, 9, 61, 15, 62, ' ', 0x08);
    Fill(frame, 25, 1, 25, 80, ' ', 0x30);
    Text(frame, 25, 2, "F1 Help  F3 Calculator  F5 Calendar  F10 Leave", 0x30);
    return frame;
}

Frame ListScreen(int top, int selected) {
    Frame frame = MainScreen();
    Fill(frame, 3, 40, 23, 60, ' ', 0x1F);
    for (int i = 0; i < 19; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "USER%03d", top + i);
        std::uint8_t attr = top + i == selected ? 0x70 : 0x1F;
        Fill(frame, 4 + i, 41, 4 + i, 58, ' ', attr);
        Text(frame, 4 + i, 43, name, attr);
    }
    return frame;
}

// Login names of different lengths and letters, so that a row moved is not a row rewritten
// in a digit or two.
std::string VariedName(int i) {
    static const char* const kParts[] = {"ael", "ros", "bch", "jo",  "marg", "k",  "ilde",
                                         "t",   "wu",  "van", "sen", "ox",   "qa", "pier"};
    std::string name;
    for (int k = 0, n = 1 + i % 4; k < n; ++k) name += kParts[(i * 7 + k * 5) % 14];
    return name + std::to_string(i % 3 == 0 ? i : 0).substr(0, i % 3 == 0 ? 3 : 0);
}

// The list with a scroll mark on its border; over the main screen's box and beside a note
// that stay where they are, or alone on the background.
Frame VariedList(int top, int selected, int items, bool beside = true) {
    Frame frame;
    if (beside) {
        frame = MainScreen();
        Text(frame, 6, 3, "Mark the recipients", 0x1E);
    } else {
        Fill(frame, 1, 1, 25, 80, ' ', 0x17);
    }
    Fill(frame, 3, 40, 23, 60, ' ', 0x1F);
    for (int i = 0; i < 19; ++i) {
        std::uint8_t attr = top + i == selected ? 0x70 : 0x1F;
        Fill(frame, 4 + i, 41, 4 + i, 58, ' ', attr);
        Text(frame, 4 + i, 43, VariedName(top + i), attr);
    }
    const int mark = 4 + (top - 1) * 18 / std::max(1, items - 19);
    Text(frame, std::min(mark, 22), 60, "#", 0x1F);
    return frame;
}

// The list with notes beside its rows, on the right, as the program's pick list has them.
Frame ListWithNotes(int top, int selected, int items) {
    Frame frame = VariedList(top, selected, items, false);
    Text(frame, 5, 62, "Choose up to 20.", 0x1E);
    Text(frame, 7, 62, "Esc when done.", 0x1E);
    return frame;
}

Frame HelpScreen() {
    Frame frame;
    Fill(frame, 1, 1, 25, 80, ' ', 0x07);
    for (int row = 2; row <= 22; row += 2) Text(frame, row, 3, "Help line of some length", 0x07);
    Text(frame, 24, 3, "Press any key", 0x8E);  // blinking
    return frame;
}

// Rectangles of random colours and text over the last frame: changes of every size.
Frame Scrambled(Frame frame, std::mt19937& random) {
    std::uniform_int_distribution<int> row(1, kRows), column(1, kColumns), attr(0, 255),
        letter(0, 3);
    for (int k = 0; k < 4; ++k) {
        int top = row(random), left = column(random);
        int bottom = std::min(kRows, top + row(random) / 3),
            right = std::min(kColumns, left + column(random) / 2);
        auto a = static_cast<std::uint8_t>(attr(random));
        Fill(frame, top, left, bottom, right, ' ', a);
        if (letter(random) != 0) Text(frame, top, left, "x y", a);
    }
    return frame;
}

void ExpectShown(const VtermScreen& model, const Frame& frame, int step) {
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            const FrameCell& cell = frame.At(row, column);
            const CellStyle style = ColourStyle(cell.attr, true);
            const auto got = model.At(row, column);
            SCOPED_TRACE(::testing::Message()
                         << "frame " << step << " row " << row << " column " << column);
            const char32_t ch = style.hidden ? U' ' : base::cp437::ToUnicode(cell.ch);
            ASSERT_EQ(got.ch, ch);
            ASSERT_FALSE(got.reverse || got.underline);
            ASSERT_EQ(got.background, style.background);
            if (ch == U' ') continue;  // a blank shows only its background
            ASSERT_EQ(got.foreground, style.foreground);
            ASSERT_EQ(got.blink, style.blink);
            ASSERT_EQ(got.bold, style.bold);
        }
}

struct EraseCase {
    const char* name;
    bool backColourErase;
};
void PrintTo(const EraseCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class WriterOnModel : public ::testing::TestWithParam<EraseCase> {
  protected:
    void SetUp() override {
        int error = 0;
        ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &error), OK);
        strings_ = LoadTerminalStrings();
        strings_.backColourErase = GetParam().backColourErase;
    }
    TerminalStrings strings_;
};

TEST_P(WriterOnModel, ChangesReproduceEveryFrame) {
    std::vector<Frame> frames{MainScreen(),      ListScreen(1, 1), ListScreen(1, 2),
                              ListScreen(5, 23), HelpScreen(),     MainScreen(),
                              ListScreen(1, 1),  HelpScreen(),     ListScreen(2, 20)};
    std::mt19937 random(19);
    for (int k = 0; k < 30; ++k) frames.push_back(Scrambled(frames.back(), random));
    frames.push_back(HelpScreen());

    ScreenWriter writer(strings_, WriterOptions{true, true, true, true});
    VtermScreen model(kRows, kColumns, strings_.backColourErase);
    DisplayBuffer shown;
    model.Feed(writer.Repaint(frames[0]));
    shown.Commit(frames[0]);
    ExpectShown(model, frames[0], 0);
    std::size_t bytes = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        std::string out = writer.Change(frames[i], shown.Diff(frames[i]));
        bytes += out.size();
        model.Feed(out);
        shown.Commit(frames[i]);
        ExpectShown(model, frames[i], static_cast<int>(i));
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(bytes, 0u);
}

INSTANTIATE_TEST_SUITE_P(Erase, WriterOnModel,
                         ::testing::Values(EraseCase{"InCurrentBackground", true},
                                           EraseCase{"InDefaultBackground", false}),
                         qw::test::CaseName{});

// Which of the terminal's ways to move rows the description keeps.
struct MoveCase {
    const char* name;
    bool scrollRegion;  // csr with ind, ri and their counted forms
    bool insertDelete;  // il1, dl1, il, dl
    bool backColourErase;
};

void PrintTo(const MoveCase& c, std::ostream* out) {
    qw::test::PrintCase(c, out);
}

class MovesOnModel : public ::testing::TestWithParam<MoveCase> {
  protected:
    void SetUp() override {
        int error = 0;
        ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &error), OK);
        strings_ = LoadTerminalStrings();
        ASSERT_FALSE(strings_.csr.empty() || strings_.ind.empty() || strings_.il1.empty());
        strings_.backColourErase = GetParam().backColourErase;
        if (!GetParam().scrollRegion) strings_.csr = strings_.ind = strings_.ri = "";
        if (!GetParam().scrollRegion) strings_.indn = strings_.rin = "";
        if (!GetParam().insertDelete) strings_.il1 = strings_.dl1 = strings_.il = strings_.dl = "";
        plain_ = strings_;
        plain_.csr = plain_.ind = plain_.ri = plain_.indn = plain_.rin = "";
        plain_.il1 = plain_.dl1 = plain_.il = plain_.dl = "";
    }
    TerminalStrings strings_, plain_;
};

bool MovesRows(const std::string& bytes) {
    for (const char* final : {"r", "L", "M", "S", "T"})
        for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
             at = bytes.find("\x1b[", at + 1)) {
            std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
            if (end != std::string::npos && bytes.compare(end, 1, final) == 0) return true;
        }
    return bytes.find("\x1bM") != std::string::npos;  // ind is LF, also a cursor motion
}

TEST_P(MovesOnModel, ScrolledListReproducesEveryFrameInFewerBytes) {
    const int items = 60;
    // Down within the page, scrolling Downs, a page down, an Up that scrolls back, marks,
    // the top again, and a screen with nothing moved.
    std::vector<Frame> frames{VariedList(1, 1, items), VariedList(1, 19, items)};
    for (int top = 2; top <= 5; ++top) frames.push_back(VariedList(top, top + 18, items));
    frames.push_back(VariedList(24, 42, items));
    frames.push_back(VariedList(23, 23, items));
    frames.push_back(VariedList(20, 20, items));
    frames.push_back(VariedList(1, 1, items));
    frames.push_back(MainScreen());
    frames.push_back(VariedList(2, 20, items));

    ScreenWriter writer(strings_, WriterOptions{true, true, true, true});
    ScreenWriter rewriting(plain_, WriterOptions{true, true, true, true});
    VtermScreen model(kRows, kColumns, strings_.backColourErase);
    DisplayBuffer shown;
    model.Feed(writer.Repaint(frames[0]));
    rewriting.Repaint(frames[0]);
    shown.Commit(frames[0]);
    bool moved = false;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const auto damage = shown.Diff(frames[i]);
        std::string out = writer.Change(frames[i], damage);
        std::string rewritten = rewriting.Change(frames[i], damage);
        model.Feed(out);
        shown.Commit(frames[i]);
        ExpectShown(model, frames[i], static_cast<int>(i));
        if (HasFatalFailure()) return;
        EXPECT_LE(out.size(), rewritten.size()) << "frame " << i;
        EXPECT_FALSE(MovesRows(rewritten)) << "frame " << i;
        moved = moved || MovesRows(out);
    }
    // Without bce the rows scrolled in would be written as spaces: moving never pays there.
    EXPECT_EQ(moved,
              (GetParam().scrollRegion || GetParam().insertDelete) && GetParam().backColourErase);
}

// The descriptions where moving rows pays (some way to move them, and bce).
class MovesPayOnModel : public MovesOnModel {};

TEST_P(MovesPayOnModel, OneRowScrolledCostsLessThanHalfItsRewrite) {
    const Frame before = VariedList(3, 21, 60, false);
    const Frame after = VariedList(4, 22, 60, false);
    DisplayBuffer shown;
    shown.Commit(before);
    ScreenWriter writer(strings_, WriterOptions{true, true, true, true});
    ScreenWriter rewriting(plain_, WriterOptions{true, true, true, true});
    VtermScreen model(kRows, kColumns, strings_.backColourErase);
    model.Feed(writer.Repaint(before));
    rewriting.Repaint(before);
    const std::string out = writer.Change(after, shown.Diff(after));
    const std::string rewritten = rewriting.Change(after, shown.Diff(after));
    model.Feed(out);
    ExpectShown(model, after, 1);
    EXPECT_LT(out.size() * 2, rewritten.size()) << out.size() << " against " << rewritten.size();
}

// Side margins, once the terminal has said it has them, keep a scroll to the list's columns,
// so the notes beside it stay; without them the same frames come out right, only longer.
TEST(SideMarginsOnModel, ListBesideNotesScrollsWithinItsColumns) {
    int error = 0;
    ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &error), OK);
    const TerminalStrings strings = LoadTerminalStrings();
    ASSERT_FALSE(strings.smglr.empty() || strings.mgc.empty());
    const int items = 60;
    std::vector<Frame> frames{ListWithNotes(1, 19, items)};
    for (int top = 2; top <= 8; ++top) frames.push_back(ListWithNotes(top, top + 18, items));
    for (int top = 7; top >= 4; --top) frames.push_back(ListWithNotes(top, top, items));
    frames.push_back(ListWithNotes(30, 30, items));

    ScreenWriter margins(strings, WriterOptions{true, true, true, true});
    margins.UseSideMargins(true);
    ScreenWriter rows(strings, WriterOptions{true, true, true, true});
    VtermScreen onMargins(kRows, kColumns, true), onRows(kRows, kColumns, true);
    DisplayBuffer shown;
    onMargins.Feed(margins.Repaint(frames[0]));
    onRows.Feed(rows.Repaint(frames[0]));
    shown.Commit(frames[0]);
    std::size_t withMargins = 0, without = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const auto damage = shown.Diff(frames[i]);
        const std::string a = margins.Change(frames[i], damage);
        const std::string b = rows.Change(frames[i], damage);
        onMargins.Feed(a);
        onRows.Feed(b);
        shown.Commit(frames[i]);
        ExpectShown(onMargins, frames[i], static_cast<int>(i));
        ExpectShown(onRows, frames[i], static_cast<int>(i));
        if (HasFatalFailure()) return;
        EXPECT_EQ(b.find("\x1b[?69h"), std::string::npos) << "frame " << i;
        const bool kept = a.find("\x1b[?69h") != std::string::npos;
        // Every one-row scroll, down and up, keeps to the list, and clears the margins after.
        if (i <= 11) {
            EXPECT_TRUE(kept) << "frame " << i;
        }
        if (kept) {
            EXPECT_NE(a.find(strings.mgc), std::string::npos) << "frame " << i;
        }
        EXPECT_LE(a.size(), b.size()) << "frame " << i;
        withMargins += a.size();
        without += b.size();
    }
    EXPECT_LT(withMargins * 5, without * 4) << withMargins << " against " << without;
}

INSTANTIATE_TEST_SUITE_P(Terminals, MovesOnModel,
                         ::testing::Values(MoveCase{"Both", true, true, true},
                                           MoveCase{"BothWithoutBce", true, true, false},
                                           MoveCase{"ScrollRegionOnly", true, false, true},
                                           MoveCase{"ScrollRegionOnlyWithoutBce", true, false,
                                                    false},
                                           MoveCase{"InsertDeleteOnly", false, true, true},
                                           MoveCase{"Neither", false, false, true}),
                         qw::test::CaseName{});

INSTANTIATE_TEST_SUITE_P(Terminals, MovesPayOnModel,
                         ::testing::Values(MoveCase{"Both", true, true, true},
                                           MoveCase{"ScrollRegionOnly", true, false, true},
                                           MoveCase{"InsertDeleteOnly", false, true, true}),
                         qw::test::CaseName{});

}  // namespace
}  // namespace qw::pc
