// The dialogue as a terminal shows it: the notes about missing settings, help, the calendar
// and the way out, then the main screen in the monochrome renditions.
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/named_cases.hpp"
#include "tests/support/program_session.hpp"

namespace qw::test {
namespace {

const Rendition kCyanOnBlack{kCyan, kBlack};
const Rendition kLightGreyOnBlack{kLightGrey, kBlack};

// A line of a note with its screen row, counted from 1. Rows missing from a note, such as 17 in
// the third, are expected to be blank.
struct NoteLine {
    int row;
    std::string text;
};

// The notes in the order they come, each at column 5.
const std::vector<std::vector<NoteLine>> kNotes = {
    {{14, "Cannot find S_SERVER environment string for default server"},
     {15, "setting. If you wish, you can add one to your login script"},
     {16, "and bypass these informational messages."}},
    {{14, "Cannot find S_USER environment string for current user"},
     {15, "setting. If you wish, you can add one to your login script"},
     {16, "and bypass these informational messages."}},
    {{14, "Cannot find S_FILEDIR environment string for temporary"},
     {15, "file directory. If you wish, you can add one to your login script"},
     {16, "and bypass these informational messages."},
     {18, "Will use the default directory, but you may have insufficient"},
     {19, "rights to continue."}},
};

// Rows 14 to 19 hold the note's lines in cyan on black and nothing else.
void ExpectNote(const ShownScreen& screen, const std::vector<NoteLine>& note) {
    // Every row of the note area is visited, not only those with text, so remains of a longer
    // earlier note would be noticed.
    for (int row = 14; row <= 19; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        std::string text;
        for (const NoteLine& line : note)
            if (line.row == row) text = line.text;
        const int length = static_cast<int>(text.size());
        // Four blanks put the text at column 5, and the padding fills the row to 80: a text of 58
        // characters gets 18 trailing blanks. A text longer than 76 would make the count negative
        // and, after the cast, enormous.
        EXPECT_EQ(
            TextAt(screen, row, 1, 80),
            std::string(4, ' ') + text + std::string(static_cast<std::size_t>(76 - length), ' '));
        // For a blank row the length is 0, so its colours are not compared. An empty result from
        // SpanMismatch means that the span matches.
        EXPECT_EQ(SpanMismatch(screen, row, 5, length, kCyanOnBlack), "");
    }
}

// Checks the four corners, then the edges between them. The ASSERTs stop at the first wrong cell
// to avoid a failure for each one, but they leave only this helper: the calling test goes on.
void ExpectDoubleFrame(const ShownScreen& screen, int top, int left, int bottom, int right) {
    EXPECT_EQ(screen.At(top, left).ch, U'\u2554');
    EXPECT_EQ(screen.At(top, right).ch, U'\u2557');
    EXPECT_EQ(screen.At(bottom, left).ch, U'\u255A');
    EXPECT_EQ(screen.At(bottom, right).ch, U'\u255D');
    for (int column = left + 1; column < right; ++column) {
        ASSERT_EQ(screen.At(top, column).ch, U'\u2550') << "top, column " << column;
        ASSERT_EQ(screen.At(bottom, column).ch, U'\u2550') << "bottom, column " << column;
    }
    for (int row = top + 1; row < bottom; ++row) {
        // A row that starts with the tee is skipped whole, so its right end is not checked.
        if (screen.At(row, left).ch == U'\u2560') continue;  // a dividing line
        ASSERT_EQ(screen.At(row, left).ch, U'\u2551') << "left, row " << row;
        ASSERT_EQ(screen.At(row, right).ch, U'\u2551') << "right, row " << row;
    }
}

std::tm Today() {
    const std::time_t now = std::time(nullptr);
    std::tm date{};
    gmtime_r(&now, &date);  // the program runs with TZ=UTC
    return date;
}

// The month window of F5 at rows 3-14, columns 52-75, with `date`'s day marked.
void ExpectCalendarOf(const ShownScreen& screen, const std::tm& date) {
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    ExpectDoubleFrame(screen, 3, 52, 14, 75);
    std::string month = kMonths[date.tm_mon];
    // Padding to 10 gives every month the same width, and the longest, September, has 9 letters.
    // With the blanks around it, four digits of year and four trailing blanks, the text fills the
    // 20 columns compared.
    month.resize(10, ' ');
    EXPECT_EQ(TextAt(screen, 4, 55, 20),
              " " + month + " " + std::to_string(1900 + date.tm_year) + "    ");
    EXPECT_EQ(TextAt(screen, 6, 53, 21), " Su Mo Tu We Th Fr Sa");

    // Steps back from the date to the weekday of the 1st, Sunday being 0. C++ keeps the sign of
    // the dividend in %, hence the + 7: for Wednesday the 15th, 3 - 14 = -11 gives -4, then 3, so
    // the 1st was a Wednesday as well.
    const int firstWeekday = ((date.tm_wday - (date.tm_mday - 1)) % 7 + 7) % 7;
    // Counts cells from the Sunday of the first week. With the 1st on a Wednesday, the 15th is
    // cell 3 + 15 - 1 = 17, which lies in row 8 + 2 = 10 at column 53 + 3 * 3 = 62. The largest
    // cell, 36, falls in row 13, just above the frame's bottom.
    const int cell = firstWeekday + date.tm_mday - 1;
    const int row = 8 + cell / 7;
    const int column = 53 + 3 * (cell % 7);  // the blank before the two digits
    // Room for two digits and the terminator; %2d puts a blank before a single digit, as the
    // calendar does.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%2d", date.tm_mday);
    EXPECT_EQ(TextAt(screen, row, column + 1, 2), digits);
    // The mark covers the two digits only; the blank before them has a rendition of its own,
    // checked next.
    EXPECT_EQ(SpanMismatch(screen, row, column + 1, 2, Rendition{kBlack, kBrown}), "");
    EXPECT_EQ(SpanMismatch(screen, row, column, 1, Rendition{kBrightYellow, kBlack}), "");
}

// Walks through one whole run in order: three notes, help opened over the last, the server prompt,
// the calendar, then F10. Each key is sent only after the effect of the previous one has been
// seen, since the program draws in its own time.
TEST_F(ProgramSession, NotesHelpCalendarAndExitWithoutSettings) {
    // This has to come before Launch(), which starts the program with the environment as it then
    // stands.
    for (const char* name : {"S_SERVER", "S_USER", "S_FILEDIR"}) environment.erase(name);
    Launch();

    for (std::size_t i = 0; i < kNotes.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i + 1));
        ASSERT_TRUE(WaitForTextAt(14, 5, kNotes[i][0].text));
        ExpectNote(Screen(), kNotes[i]);
        // Enter leads from one note to the next, but the last is left standing, so that F1 is
        // tried while a note is up.
        if (i + 1 < kNotes.size()) tmux().SendKeys({"Enter"});
    }

    tmux().SendKeys({"F1"});
    ASSERT_TRUE(WaitForTextAt(3, 6, "\u2554"));
    ShownScreen screen = Screen();
    ExpectDoubleFrame(screen, 3, 6, 22, 73);
    EXPECT_EQ(TextAt(screen, 4, 8, 27), "This program is a front end");
    // The top edge from column 6 to 73 is 73 - 6 + 1 = 68 cells.
    EXPECT_EQ(SpanMismatch(screen, 3, 6, 68, Rendition{kBlue, kCyan}), "");

    tmux().SendKeys({"x"});
    // The frame's corner going away shows that help has closed; only then is the prompt awaited.
    // Its default is empty because S_SERVER was erased.
    ASSERT_TRUE(WaitForCellChange(3, 6, U'\u2554'));
    ASSERT_TRUE(WaitForTextAt(5, 2, " What server to send message to (default = ) ? "));
    // A ShownScreen is a picture of one moment, so it must be taken again after each change.
    screen = Screen();
    EXPECT_EQ(TextAt(screen, 14, 1, 80), std::string(80, ' ')) << "the note is gone";
    EXPECT_EQ(SpanMismatch(screen, 14, 1, 80, Rendition{kBrightYellow, kBlue}), "");

    // The date is read before the key and again after the window is captured. If midnight UTC
    // falls between, either day could be the marked one, so the test reports that instead of
    // comparing.
    const std::tm before = Today();
    tmux().SendKeys({"F5"});
    ASSERT_TRUE(WaitForTextAt(3, 52, "\u2554"));
    screen = Screen();
    const std::tm after = Today();
    if (before.tm_mday == after.tm_mday)
        ExpectCalendarOf(screen, after);
    else
        ADD_FAILURE() << "the date changed while the calendar opened; run again";

    tmux().SendKeys({"x"});
    ASSERT_TRUE(WaitForCellChange(3, 52, U'\u2554'));
    tmux().SendKeys({"F10"});
    ASSERT_TRUE(WaitForTextAt(14, 5, "Returning to system ..."));
    // 23 is the length of the farewell text.
    EXPECT_EQ(SpanMismatch(Screen(), 14, 5, 23, Rendition{kRed, kBlue}), "");

    // The exit status, the terminal's remains and standard error are read only after the program
    // has ended.
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_EQ(TerminalLeftOver(), "");
    EXPECT_EQ(Stderr(), "");
}

// ---- monochrome --------------------------------------------------------------------------

struct MonochromeCase {
    std::string name;
    std::string noColor;    // NO_COLOR's value; empty: not set
    std::string arguments;  // the command line
    Rendition screen;       // the main screen's background and texts
    Rendition title;        // attribute 3
    Rendition inputBox;
    Rendition boxFrame;  // the help box
};

void PrintTo(const MonochromeCase& c, std::ostream* os) {
    *os << c.name;
}

// ProgramSession is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second ::testing::Test base.
class Monochrome : public ProgramSession, public ::testing::WithParamInterface<MonochromeCase> {};

// Compares one span for each part of the screen with the case's renditions, so a scheme that
// changes only some parts is told apart from one that changes all. Help is opened and closed as
// well, because its frame has a rendition of its own.
TEST_P(Monochrome, MainScreenAndBoxesInTheSchemeAsShown) {
    const MonochromeCase& c = GetParam();
    if (!c.noColor.empty()) environment["NO_COLOR"] = c.noColor;
    Launch(c.arguments);
    // With the settings left in place the prompt offers FS1, unlike the test above, which erases
    // them.
    const std::string prompt = " What server to send message to (default = FS1) ? ";
    ASSERT_TRUE(WaitForTextAt(5, 2, prompt));
    // The prompt and the input box are awaited separately, so the picture is not taken between the
    // drawing of the two.
    ASSERT_TRUE(WaitForTextAt(8, 5, "FS1"));
    ShownScreen screen = Screen();
    EXPECT_EQ(TextAt(screen, 2, 2, 11), " Quillwire ");
    EXPECT_EQ(SpanMismatch(screen, 24, 1, 80, c.screen), "");
    // The title takes columns 2 to 12, so the rest of its row is 68 cells from column 13 and must
    // have the screen's rendition, not the title's.
    EXPECT_EQ(SpanMismatch(screen, 2, 13, 68, c.screen), "");
    EXPECT_EQ(SpanMismatch(screen, 2, 2, 11, c.title), "");
    EXPECT_EQ(SpanMismatch(screen, 5, 2, static_cast<int>(prompt.size()), c.title), "");
    EXPECT_EQ(SpanMismatch(screen, 23, 5, 43, c.title), "");
    // Fifteen cells, though FS1 fills three: the blank part of the box must be coloured too.
    EXPECT_EQ(SpanMismatch(screen, 8, 5, 15, c.inputBox), "");

    tmux().SendKeys({"F1"});
    ASSERT_TRUE(WaitForTextAt(3, 6, "\u2554"));
    EXPECT_EQ(SpanMismatch(Screen(), 3, 6, 68, c.boxFrame), "");
    tmux().SendKeys({"x"});
    // Help must be gone before F10 is sent, or the key could reach the help box instead of the
    // main screen.
    ASSERT_TRUE(WaitForCellChange(3, 6, U'\u2554'));
    tmux().SendKeys({"F10"});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_EQ(TerminalLeftOver(), "");
}

// NO_COLOR makes the terminal a monochrome adapter: renditions only (the input box is
// intense and blinking, boxes reverse). "/b" keeps the colours but takes the monochrome
// scheme: grey on black screen and boxes, while the input box keeps blue on cyan; so does
// "/B" inside a word among others. Other words, option-like or not, change nothing.
INSTANTIATE_TEST_SUITE_P(
    Schemes, Monochrome,
    ::testing::Values(MonochromeCase{"NoColor", "1", "", Rendition{}, Rendition{},
                                     Rendition{kDefault, kDefault, true, false, true, false},
                                     Rendition{kDefault, kDefault, false, false, false, true}},
                      MonochromeCase{"SlashB", "", "/b", kLightGreyOnBlack, kCyanOnBlack,
                                     Rendition{kBlue, kCyan}, Rendition{kBlack, kLightGrey}},
                      MonochromeCase{"SlashBInAWordAmongOthers", "", "--verbose x/By",
                                     kLightGreyOnBlack, kCyanOnBlack, Rendition{kBlue, kCyan},
                                     Rendition{kBlack, kLightGrey}},
                      MonochromeCase{"OtherWordsKeepTheColours", "", "--helpme -v B/",
                                     Rendition{kBrightYellow, kBlue}, kCyanOnBlack,
                                     Rendition{kBlue, kCyan}, Rendition{kBlue, kCyan}}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
