// The notes for missing settings, and the hot keys at them.
#include "pc/machine/keys.hpp"
#include "tests/support/headless_program.hpp"

namespace qw::test {
namespace {

namespace keys = pc::keys;

using EnvironmentTest = ProgramTest;

const std::vector<std::string> kServerNote = {
    "Cannot find S_SERVER environment string for default server",
    "setting. If you wish, you can add one to your login script",
    "and bypass these informational messages."};
const std::vector<std::string> kUserNote = {
    "Cannot find S_USER environment string for current user",
    "setting. If you wish, you can add one to your login script",
    "and bypass these informational messages."};
const std::vector<std::string> kFileDirNote = {
    "Cannot find S_FILEDIR environment string for temporary",
    "file directory. If you wish, you can add one to your login script",
    "and bypass these informational messages.",
    "",
    "Will use the default directory, but you may have insufficient",
    "rights to continue."};

// The note's lines on rows 14 on, in attribute 3; the rows between blank.
void ExpectNote(const Screen& screen, const std::vector<std::string>& note) {
    for (std::size_t i = 0; i < note.size(); ++i) {
        int row = 14 + static_cast<int>(i);
        if (note[i].empty()) {
            EXPECT_EQ(screen.rows[row], std::string(80, ' ')) << "row " << row;
            continue;
        }
        EXPECT_TRUE(TextAt(screen, row, 5, note[i])) << "row " << row;
        EXPECT_EQ(screen.Attr(row, 5), 3) << "row " << row;
    }
    for (int row : {11, 12, 13, 20}) EXPECT_EQ(screen.rows[row], std::string(80, ' '));
}

bool ShowsAnyNote(const Screen& screen) {
    return screen.Shows("Cannot find S_");
}

TEST_F(EnvironmentTest, AllThreeMissingGiveThreeNotesEachAfterABeep) {
    Unset("S_SERVER");
    Unset("S_USER");
    Unset("S_FILEDIR");
    Start();
    Screen server, user, fileDir, afterNotes;
    int beepsAtUser = 0, beepsAtFileDir = 0;
    Snap(server);
    host->Keys("x");
    Snap(user);
    host->Then([&](pc::Machine&) { beepsAtUser = host->Beeps(); });
    host->Keys("y");
    Snap(fileDir);
    host->Then([&](pc::Machine&) { beepsAtFileDir = host->Beeps(); });
    host->Keys("z");
    PassStartUp();
    Snap(afterNotes);
    host->Key(keys::F(10));
    EXPECT_EQ(Run(), 0);

    ExpectNote(server, kServerNote);
    ExpectNote(user, kUserNote);
    ExpectNote(fileDir, kFileDirNote);
    EXPECT_EQ(beepsAtUser, 2);
    EXPECT_EQ(beepsAtFileDir, 3);
    EXPECT_FALSE(ShowsAnyNote(afterNotes));  // the last key redrew the main screen
    EXPECT_TRUE(TextAt(afterNotes, 5, 2, " What server to send message to (default = ) ? "));
}

TEST_F(EnvironmentTest, NothingIsShownWhenAllThreeAreSet) {
    Start();
    Screen server;
    PassStartUp();
    Snap(server);
    host->Key(keys::F(10));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(host->Beeps(), 0);
    EXPECT_FALSE(ShowsAnyNote(server));
}

TEST_F(EnvironmentTest, F10AtANoteLeavesWithoutReadingTheRest) {
    Unset("S_SERVER");
    Unset("S_USER");
    Start();
    Screen leaving;
    host->Key(keys::F(10));
    Snap(leaving);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(host->Beeps(), 1);  // the S_USER note never came
    EXPECT_TRUE(TextAt(leaving, 14, 5, "Returning to system ..."));
    EXPECT_FALSE(ShowsAnyNote(leaving));
}

TEST_F(EnvironmentTest, F3AtTheFileDirNoteLeavesTheNoteThroughTheServerPrompt) {
    Unset("S_FILEDIR");
    Start();
    Screen calculator, server;
    host->Key(keys::F(3));
    Snap(calculator);
    host->Key(keys::Esc);  // closes the calculator
    PassStartUp();
    Snap(server);
    host->Key(keys::F(10));
    EXPECT_EQ(Run(), 0);

    EXPECT_EQ(calculator.rows[4][54], '\xC9');  // the calculator's frame at (4, 55)
    EXPECT_TRUE(TextAt(calculator, 14, 5, kFileDirNote[0].substr(0, 20)));
    ExpectNote(server, kFileDirNote);
    EXPECT_TRUE(TextAt(server, 8, 5, "FS1"));
}

TEST_F(EnvironmentTest, F5AtANoteShowsTodaysCalendarUntilAKey) {
    Unset("S_USER");
    options.date = {2000, 12, 31};
    Start();
    Screen calendar, after;
    host->Key(keys::F(5));
    Snap(calendar);
    host->Key(keys::Space);  // closes the calendar
    Snap(after);             // in the pause after the check: F5 was the note's key
    PassStartUp();
    host->Key(keys::F(10));
    EXPECT_EQ(Run(), 0);

    EXPECT_EQ(calendar.rows[3][51], '\xC9');  // frame at (3, 52)
    EXPECT_EQ(calendar.Attr(3, 52), 1);       // frameAttr on a colour adapter
    int markedAttr = 0;  // today's cell: textAttr 14 with its colours exchanged
    for (int row = 8; row <= 13; ++row) {
        std::size_t at = calendar.rows[row].find("31", 52);
        if (at < 75)  // npos too is past the calendar
            markedAttr = calendar.Attr(row, static_cast<int>(at) + 1);
    }
    EXPECT_EQ(markedAttr, 96);
    EXPECT_NE(after.rows[3][51], '\xC9');
    ExpectNote(after, kUserNote);
}

TEST_F(EnvironmentTest, F1AtANoteShowsHelpThenRedraws) {
    Unset("S_SERVER");
    Start();
    Screen help, after;
    host->Key(keys::F(1));
    Snap(help);
    host->Key(keys::Space);
    PassStartUp();
    Snap(after);
    host->Key(keys::F(10));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(help.rows[3][5], '\xC9');  // the box's corner at (3, 6)
    EXPECT_TRUE(help.Shows("This program is a front end to the Novell Advanced Netware"));
    EXPECT_FALSE(ShowsAnyNote(after));
    EXPECT_FALSE(after.Shows("This program"));
}

// A key without a character and a small scan code sets a fresh code: the F1 before it
// must not act again.
TEST_F(EnvironmentTest, AnAltLetterAfterF1DoesNotShowHelpAgain) {
    Unset("S_SERVER");
    Unset("S_USER");
    Start();
    Screen afterAlt;
    host->Key(keys::F(1)).Key(keys::Space);  // help at the first note, closed
    host->Key(keys::Alt('Q'));               // at the second note
    Snap(afterAlt);
    PassStartUp();
    host->Key(keys::F(10));
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(afterAlt.Shows("This program"));
    EXPECT_FALSE(ShowsAnyNote(afterAlt));
}

// Ctrl-F7's scan code is the letter d: it must not become D, the code of F10.
TEST_F(EnvironmentTest, CtrlF7AtANoteOnlyRedraws) {
    Unset("S_SERVER");
    Start();
    Screen server;
    host->Key(keys::CtrlF(7));
    PassStartUp();
    Snap(server);
    host->Key(keys::F(10));
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(server.Shows(" What server to send message to (default = ) ? "));
}

TEST_F(EnvironmentTest, F2AtANoteTakesTheNoteAway) {
    Unset("S_USER");
    Start();
    Screen server;
    host->Key(keys::F(2));
    PassStartUp();
    Snap(server);
    host->Key(keys::F(10));
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(ShowsAnyNote(server));
}

}  // namespace
}  // namespace qw::test
