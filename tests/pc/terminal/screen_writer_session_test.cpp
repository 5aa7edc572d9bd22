// The screen writer's bytes, fed to a real terminal emulator (tmux), reproduce the frames:
// every cell's character and rendition, after updates that lean on the writer's model of
// the cursor and the rendition, and after rows moved by the terminal's own scrolling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

#include "base/cp437/cp437.hpp"
#include "pc/terminal/internal/attribute_style.hpp"
#include "pc/terminal/internal/screen_writer.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/tmux_session.hpp"

// Last: its capability names are macros.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace qw::pc {
namespace {

namespace fs = std::filesystem;
using qw::test::ShellQuote;
using qw::test::ShownScreen;
using qw::test::TmuxSession;

void Put(Frame& frame, int row, int column, std::uint8_t ch, std::uint8_t attr) {
    frame.cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] = {ch, attr};
}

void Text(Frame& frame, int row, int column, const std::string& text, std::uint8_t attr) {
    for (char c : text) Put(frame, row, column++, static_cast<std::uint8_t>(c), attr);
}

// A list in a box, the highlight on entry `selected`, the first entry `top`.
Frame ListFrame(int top, int selected, bool marked) {
    Frame frame;
    for (auto& cell : frame.cells) cell = {' ', 0x17};
    Put(frame, 2, 2, 0xDA, 0x1F);
    for (int c = 3; c < 30; ++c) Put(frame, 2, c, 0xC4, 0x1F);
    Put(frame, 2, 30, 0xBF, 0x1F);
    for (int i = 0; i < 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "USER%03d", top + i);
        std::uint8_t attr = top + i == selected ? 0x70 : 0x17;
        Text(frame, 3 + i, 4, std::string("  ") + name + "          ", attr);
        if (marked && top + i == selected) Put(frame, 3 + i, 4, 0xFB, 0x70);
    }
    Put(frame, 3 + (top % 10), 30, 0xDB, 0x1E);  // the thumb, bright yellow
    Text(frame, 25, 1, "F1 Help", 0x9E);         // blinking
    return frame;
}

// Long lines of text of different lengths below a title and above a status line: scrolled by
// a row, rewriting them costs far more than moving them.
Frame TextFrame(int top) {
    Frame frame;
    for (auto& cell : frame.cells) cell = {' ', 0x17};
    Text(frame, 1, 1, "Messages", 0x4F);
    for (int i = 0; i < 20; ++i) {
        const int line = top + i;
        std::string text = "line " + std::to_string(line) + ":";
        for (int k = 0; k < 8 + line % 5; ++k) text += " word" + std::to_string(line * 7 + k);
        Text(frame, 3 + i, 2, text.substr(0, 76), line % 4 == 0 ? 0x1E : 0x17);
    }
    Text(frame, 25, 1, "F1 Help", 0x9E);  // blinking
    return frame;
}

void ExpectFrameShown(const ShownScreen& screen, const Frame& frame) {
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            const FrameCell& cell = frame.At(row, column);
            const auto got = screen.At(row, column);
            CellStyle style = ColourStyle(cell.attr, true);
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            ASSERT_EQ(got.ch, base::cp437::ToUnicode(cell.ch));
            ASSERT_EQ(got.background, style.background);
            if (cell.ch == ' ') continue;  // a blank shows only its background
            ASSERT_EQ(got.foreground, style.foreground);
            ASSERT_EQ(got.blink, style.blink);
            ASSERT_EQ(got.bold, style.bold);
        }
}

class WriterInTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (TmuxSession::TmuxPath().empty()) GTEST_SKIP() << "tmux is not installed";
        int error = 0;
        ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &error), OK);
        strings_ = LoadTerminalStrings();
        // capture-pane leaves out the colours of cells that only a clear has filled.
        strings_.backColourErase = false;
        char pattern[] = "qw-writer-XXXXXX";
        std::string dir = (fs::temp_directory_path() / pattern).string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        session_.reset();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Shows the bytes in a pane whose output is not post-processed, as the screen sets it.
    ShownScreen Show(const std::string& bytes, int row, const std::string& text) {
        std::ofstream(dir_ / "bytes", std::ios::binary) << bytes;
        session_ = std::make_unique<TmuxSession>(
            "stty -opost -echo; cat " + ShellQuote((dir_ / "bytes").string()) + "; exec sleep 60");
        EXPECT_TRUE(session_->WaitForText(row, text));
        return session_->Capture();
    }

    TerminalStrings strings_;
    fs::path dir_;
    std::unique_ptr<TmuxSession> session_;
};

TEST_F(WriterInTerminal, UpdatesReproduceTheLastFrame) {
    ScreenWriter writer(strings_, WriterOptions{true, true, true, true});
    DisplayBuffer shown;
    const Frame frames[] = {ListFrame(1, 1, false), ListFrame(1, 2, false), ListFrame(1, 2, true),
                            ListFrame(2, 11, false), ListFrame(3, 12, false)};
    // The first frame on a screen cleared in its blanks' colours, then the changes.
    std::string bytes = writer.Repaint(frames[0]);
    shown.Commit(frames[0]);
    for (const Frame& frame : std::span(frames).subspan(1)) {
        bytes += writer.Update(frame, shown.Diff(frame));
        shown.Commit(frame);
    }
    const Frame& last = frames[std::size(frames) - 1];
    ShownScreen screen = Show(bytes, 12, "USER012");

    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) {
            const FrameCell& cell = last.At(row, column);
            const auto got = screen.At(row, column);
            CellStyle style = ColourStyle(cell.attr, true);
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            ASSERT_EQ(got.ch, base::cp437::ToUnicode(cell.ch));
            ASSERT_EQ(got.background, style.background);
            if (cell.ch == ' ') continue;  // a blank shows only its background
            ASSERT_EQ(got.foreground, style.foreground);
            ASSERT_EQ(got.blink, style.blink);
            ASSERT_EQ(got.bold, style.bold);
        }
}

// Which of its ways to move rows the terminal is left with.
struct MovingCase {
    const char* name;
    bool scrollRegion;
    bool insertDelete;
};

void PrintTo(const MovingCase& c, std::ostream* out) {
    qw::test::PrintCase(c, out);
}

class RowsMovedInTerminal : public WriterInTerminal,
                            public ::testing::WithParamInterface<MovingCase> {};

TEST_P(RowsMovedInTerminal, ScrollsReproduceTheLastFrame) {
    if (!GetParam().scrollRegion) strings_.csr = "";
    if (!GetParam().insertDelete) strings_.il1 = strings_.dl1 = strings_.il = strings_.dl = "";
    ScreenWriter writer(strings_, WriterOptions{true, true, true, true});
    DisplayBuffer shown;
    // Down a row twice, up a row, down three, and a page on.
    const Frame frames[] = {TextFrame(1), TextFrame(2), TextFrame(3),
                            TextFrame(2), TextFrame(5), TextFrame(25)};
    std::string bytes = writer.Repaint(frames[0]);
    shown.Commit(frames[0]);
    for (const Frame& frame : std::span(frames).subspan(1)) {
        bytes += writer.Change(frame, shown.Diff(frame));
        shown.Commit(frame);
    }
    // The whole screen as the region again, and deleted lines, show which way was taken.
    const std::string whole = WithParameters(strings_.csr, 0, kRows - 1);
    const bool region = !whole.empty() && bytes.find(whole) != std::string::npos;
    const bool deleted = !strings_.dl1.empty() && bytes.find(strings_.dl1) != std::string::npos;
    EXPECT_TRUE(region || deleted) << "no row was moved";
    EXPECT_TRUE(GetParam().scrollRegion || !region);
    EXPECT_TRUE(GetParam().insertDelete || !deleted);
    ShownScreen screen = Show(bytes, 3, "line 25:");
    ExpectFrameShown(screen, frames[std::size(frames) - 1]);
}

INSTANTIATE_TEST_SUITE_P(Terminals, RowsMovedInTerminal,
                         ::testing::Values(MovingCase{"Both", true, true},
                                           MovingCase{"ScrollRegionOnly", true, false},
                                           MovingCase{"InsertDeleteOnly", false, true}),
                         qw::test::CaseName{});

}  // namespace
}  // namespace qw::pc
