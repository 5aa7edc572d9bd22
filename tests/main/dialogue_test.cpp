// The server and message forms: prompts, boxes, the Edit questions and the hot keys in them.
#include <ostream>

#include "pc/machine/keys.hpp"
#include "tests/support/headless_program.hpp"

namespace qw::test {
namespace {

namespace keys = pc::keys;

const std::string kServerQuestion = " Do you wish to (E)dit or (A)ccept the server name? ";
const std::string kMessageQuestion = " Do you wish to (E)dit or (S)end the message? ";
const std::string kMessagePrompt = " Enter the message you wish to send ";

// The name goes in unchanged, so a leading blank in the setting shows as a second blank after the
// equals sign.
std::string ServerPrompt(const std::string& name) {
    return " What server to send message to (default = " + name + ") ? ";
}

class DialogueTest : public ProgramTest {
  protected:
    // Queues F10 as the closing key of a script. Keys, idles and Snap calls queued before Run are
    // carried out inside it, so a Screen holds its picture only once Run has returned; that is why
    // the checks on it come last.
    void Leave() { host->Key(keys::F(10)); }
};

TEST_F(DialogueTest, TheServerSettingIsShownAndEditedExactlyAsGiven) {
    options.environment["S_SERVER"] = " fs1";
    Start();
    Screen server;
    PassStartUp();
    Snap(server);
    Leave();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(TextAt(server, 5, 2, ServerPrompt(" fs1")));
    EXPECT_EQ(server.Attr(5, 2), 3);
    EXPECT_TRUE(TextAt(server, 8, 5, " fs1" + std::string(11, ' ')));
}

TEST_F(DialogueTest, AnEmptyServerNameIsRefusedForFourSeconds) {
    // Without the setting a note comes first, which costs an extra Space and one of the two beeps
    // counted below. The 4.2 seconds go just past the four that the refusal stays.
    Unset("S_SERVER");
    Start();
    Screen question, refusal, again;
    host->Key(keys::Space);  // the note
    PassStartUp();
    host->Key(keys::Enter);
    Snap(question);
    host->Keys("A");
    Snap(refusal);
    host->Idle(4.2);
    Snap(again);
    Leave();
    EXPECT_EQ(Run(), 0);

    EXPECT_TRUE(TextAt(question, 10, 5, kServerQuestion));
    EXPECT_EQ(question.Attr(10, 5), 7);
    EXPECT_TRUE(TextAt(refusal, 14, 5, " Please enter a server name ... "));
    EXPECT_EQ(refusal.Attr(14, 5), 4);
    EXPECT_EQ(host->Beeps(), 2);  // the note's and the refusal's
    EXPECT_FALSE(again.Shows("Please enter a server name"));
    EXPECT_TRUE(TextAt(again, 5, 2, ServerPrompt("")));
}

TEST_F(DialogueTest, EditAtTheServerQuestionShowsTheEditedNameAsDefault) {
    Start();
    Screen edited;
    PassStartUp();
    // The box opens holding FS1 with the cursor on its first cell; typing x overwrites the F and
    // is put in upper case, giving XS1. The e answers Edit, lower case being enough.
    host->Keys("x").Key(keys::Enter).Keys("e");
    Snap(edited);
    Leave();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(TextAt(edited, 5, 2, ServerPrompt("XS1")));
    EXPECT_FALSE(edited.Shows(kServerQuestion));
}

// An answer at the server question that is neither Edit nor Accept. Plain keys and Alt+A leave
// question and prompt standing; the function keys redraw the form without the question, F1 needing
// a Space to close the help first.
struct OtherAnswer {
    std::string name;
    std::vector<pc::Keystroke> keys;  // the answer, then what its action needs
    bool redrawn;                     // the question and the prompt gone
};

// Shown in the test list instead of the bytes of the case.
void PrintTo(const OtherAnswer& c, std::ostream* os) {
    *os << c.name;
}

class OtherServerAnswers : public DialogueTest,
                           public ::testing::WithParamInterface<OtherAnswer> {};

TEST_P(OtherServerAnswers, ReturnToTheServerBox) {
    const OtherAnswer& c = GetParam();
    Start();
    Screen box;
    PassStartUp();
    host->Key(keys::Enter);
    for (pc::Keystroke key : c.keys) host->Key(key);
    Snap(box);
    Leave();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(box.Shows(kServerQuestion), !c.redrawn);
    EXPECT_EQ(box.Shows(ServerPrompt("FS1")), !c.redrawn);
    // Whatever the key, the program ends up in the box again, with FS1 intact and the cursor on
    // its first cell.
    EXPECT_TRUE(TextAt(box, 8, 5, "FS1"));
    EXPECT_EQ(box.cursorRow, 8);
    EXPECT_EQ(box.cursorColumn, 5);
    EXPECT_FALSE(box.Shows("This program"));
}

// Alt+A is among them because it must not pass for the A that accepts.
INSTANTIATE_TEST_SUITE_P(Keys, OtherServerAnswers,
                         ::testing::Values(OtherAnswer{"Letter", {keys::Char('q')}, false},
                                           OtherAnswer{"Digit", {keys::Char('7')}, false},
                                           OtherAnswer{"AltLetter", {keys::Alt('A')}, false},
                                           OtherAnswer{"CtrlF4", {keys::CtrlF(4)}, true},
                                           OtherAnswer{"F2", {keys::F(2)}, true},
                                           OtherAnswer{"F1", {keys::F(1), keys::Space}, true}),
                         CaseName{});

TEST_F(DialogueTest, ShiftF1InTheServerBoxGoesOnWithoutTheQuestion) {
    Start();
    Screen message;
    PassStartUp();
    // No AcceptServer here: the hot key itself has to bring up the message form.
    host->Key(keys::ShiftF(1));
    Snap(message);
    Leave();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(TextAt(message, 5, 2, kMessagePrompt));
    EXPECT_FALSE(message.Shows(kServerQuestion));
}

TEST_F(DialogueTest, TheMessageFormShowsDateTimeHintAndAFieldNarrowedByTheLoginName) {
    Start();
    Screen message;
    PassStartUp();
    AcceptServer();
    Snap(message);
    Leave();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(TextAt(message, 5, 2, kMessagePrompt));
    EXPECT_TRUE(TextAt(message, 7, 5, " ESC to abort; ENTER to submit message "));
    EXPECT_TRUE(TextAt(message, 2, 65, " 03-15-2000 "));
    EXPECT_TRUE(TextAt(message, 4, 65, " 09:00 "));
    EXPECT_EQ(message.Attr(5, 2), 3);
    EXPECT_EQ(message.Attr(7, 5), 3);
    EXPECT_EQ(message.Attr(2, 65), 3);
    EXPECT_EQ(message.Attr(4, 65), 3);
    // The field is 45 columns less the length of the login name, so 42 here. Starting in column 5
    // it ends in column 46, and column 47 must no longer have the field's attribute.
    const int width = 45 - 3;  // S_USER is JOE
    EXPECT_EQ(message.Attr(10, 5 + width - 1), 49);
    EXPECT_NE(message.Attr(10, 5 + width), 49);
}

TEST_F(DialogueTest, F1InTheMessageBoxKeepsTheText) {
    Start();
    Screen help, message;
    PassStartUp();
    AcceptServer();
    host->Keys("Hi").Key(keys::F(1));
    Snap(help);
    host->Key(keys::Space);
    Snap(message);
    Leave();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(help.Shows("This program is a front end"));
    EXPECT_TRUE(TextAt(message, 5, 2, kMessagePrompt));
    // The blanks after Hi show that no help text is left in the field.
    EXPECT_TRUE(TextAt(message, 10, 5, "Hi  "));
    EXPECT_FALSE(message.Shows("This program"));
}

TEST_F(DialogueTest, F3InTheMessageBoxReturnsToTheMessagePrompt) {
    Start();
    Screen calculator, message;
    PassStartUp();
    AcceptServer();
    host->Keys("Hi").Key(keys::F(3));
    Snap(calculator);
    host->Key(keys::Esc);
    Snap(message);
    Leave();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(calculator.rows[4][54], '\xC9');
    EXPECT_EQ(message.rows[4][54], ' ');  // the calculator gave the screen back
    EXPECT_TRUE(TextAt(message, 10, 5, "Hi"));
    EXPECT_EQ(message.cursorRow, 10);
}

TEST_F(DialogueTest, EscInTheMessageBoxGoesBackToTheServerFormAndKeepsBoth) {
    Start();
    Screen server, message;
    PassStartUp();
    // Y overwrites the F of FS1, and Enter with A accepts the name. Esc then steps back one form,
    // and accepting again has to find the Hi typed before.
    host->Keys("Y").Key(keys::Enter).Keys("A");  // server YS1
    host->Keys("Hi").Key(keys::Esc);
    Snap(server);
    AcceptServer();
    Snap(message);
    Leave();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(TextAt(server, 5, 2, ServerPrompt("YS1")));
    EXPECT_FALSE(server.Shows(kMessagePrompt));
    EXPECT_TRUE(TextAt(message, 10, 5, "Hi"));
}

TEST_F(DialogueTest, EditAndOtherAnswersAtTheMessageQuestion) {
    Start();
    Screen edit, other;
    PassStartUp();
    AcceptServer();
    host->Keys("Hi").Key(keys::Enter).Keys("e");
    Snap(edit);
    // After Edit the box is open again, so another Enter is needed to bring the question back. The
    // x is no answer: question and prompt stay on the screen while the box takes keys again.
    host->Key(keys::Enter).Keys("x");
    Snap(other);
    // Taking the code alone for an answer would send the message; the empty ListingCalls at the
    // end proves that this key is told apart from a typed s.
    host->Key(keys::Enter).Key(keys::CtrlLeft);  // its scan code is the letter s
    Leave();
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(edit.Shows(kMessageQuestion));
    EXPECT_TRUE(TextAt(edit, 10, 5, "Hi"));
    EXPECT_TRUE(other.Shows(kMessageQuestion));  // not redrawn
    EXPECT_TRUE(TextAt(other, 5, 2, kMessagePrompt));
    EXPECT_TRUE(ListingCalls().empty());  // nothing was sent
}

TEST_F(DialogueTest, ALoginNameOf45CharactersLeavesNoRoomForAMessage) {
    // The field comes to 45 - 45 = 0 columns, so nothing can be typed and the question appears
    // without an Enter. S is refused with one beep, and the program then waits at the question
    // again, where F10 still leaves.
    options.environment["S_USER"] = std::string(45, 'U');
    Start();
    Screen question, refusal;
    PassStartUp();
    AcceptServer();
    Snap(question);
    host->Keys("S");
    Snap(refusal);
    host->Idle(4.2);
    Leave();  // F10 at the question
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(TextAt(question, 12, 5, kMessageQuestion));
    EXPECT_TRUE(TextAt(refusal, 14, 5, " Must have at least one character in your message ... "));
    EXPECT_EQ(refusal.Attr(14, 5), 4);
    EXPECT_EQ(host->Beeps(), 1);
    EXPECT_TRUE(ListingCalls().empty());
}

}  // namespace
}  // namespace qw::test
