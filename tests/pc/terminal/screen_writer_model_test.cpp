// The screen writer's bytes replayed on a model terminal reproduce every frame cell by cell,
// with the erase operations in use: on a terminal that erases in the current background and
// on one that erases in its own, for whole-screen changes and for small ones.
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

}  // namespace
}  // namespace qw::pc
