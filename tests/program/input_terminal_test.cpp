// What reaches the forms from a real terminal: pastes (bracketed, as tmux pastes them) that
// go into their field and nowhere else, and typed characters of several scripts and
// character sets, each either taken into code page 437 or refused with the terminal's bell.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/cp437/cp437.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/program_session.hpp"
#include "tests/support/test_locales.hpp"
#include "tests/support/test_text.hpp"
#include "tests/support/user_listing.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

const std::string kListing = test::Listing({"ALICE"});

const std::string kServerQuestion = " Do you wish to (E)dit or (A)ccept the server name? ";
const std::string kMessageQuestion = " Do you wish to (E)dit or (S)end the message? ";
constexpr int kServerRow = 8, kMessageRow = 10, kFieldColumn = 5;
constexpr int kServerQuestionRow = 10, kMessageQuestionRow = 12;
constexpr int kServerField = 15;
constexpr int kMessageField = 42;  // 45 less the length of S_USER, JOE

std::string Padded(const std::string& text, int width) {
    return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

class InputSession : public ProgramSession {
  protected:
    void Start() {
        WriteFile(root / "listing", kListing);
        environment["QW_TEST_USERLIST"] = (root / "listing").string();
        environment["QW_TEST_SEND_LOG"] = (root / "send.log").string();
        Launch();
        tmux().RecordOutput((root / "output").string());
        ASSERT_TRUE(WaitForTextAt(5, 2, " What server to send message to (default = FS1) ? "));
    }

    void ToMessageForm() {
        tmux().SendKeys({"Enter"});
        ASSERT_TRUE(WaitForTextAt(kServerQuestionRow, 5, kServerQuestion));
        tmux().SendKeys({"A"});
        ASSERT_TRUE(WaitForTextAt(5, 2, " Enter the message you wish to send "));
    }

    // The terminal's bells so far (the refusal sounds as the bell on a terminal).
    int Bells() {
        const std::string output = ReadFile(root / "output");
        return static_cast<int>(std::count(output.begin(), output.end(), '\a'));
    }
    bool WaitForBells(int count) {
        const bool rang = qw::test::Eventually([&] { return Bells() >= count; }, kDeadlineSeconds);
        if (!rang) ADD_FAILURE() << "bells: " << Bells() << ", wanted " << count;
        return rang;
    }

    // The question shows no sign of having come: the row holds no text.
    void ExpectNoQuestion(int row) {
        EXPECT_EQ(TextAt(Screen(), row, 1, 80), std::string(80, ' ')) << Dump(Screen());
    }
    bool WaitForNoQuestion(int row) {
        return qw::test::Eventually(
            [&] { return TextAt(Screen(), row, 1, 80) == std::string(80, ' '); }, kDeadlineSeconds);
    }
};

struct PasteCase {
    const char* name;
    bool server;  // else the message field
    int pasted;
    bool enterAfter;
};

void PrintTo(const PasteCase& c, std::ostream* out) {
    *out << c.name;
}

class PasteIntoField : public InputSession, public ::testing::WithParamInterface<PasteCase> {};

// Without Enter, a typed Backspace shows the edit still open: it rubs out the last pasted
// character, and the question has not come.
TEST_P(PasteIntoField, FillsAtMostTheFieldAndAnswersNothing) {
    const PasteCase& c = GetParam();
    const int field = c.server ? kServerField : kMessageField;
    const int row = c.server ? kServerRow : kMessageRow;
    const int questionRow = c.server ? kServerQuestionRow : kMessageQuestionRow;
    const std::string& question = c.server ? kServerQuestion : kMessageQuestion;
    Start();
    if (c.server) {
        tmux().SendBytes(
            "\x1b"
            "c");  // Alt-C empties the field
        ASSERT_TRUE(WaitForTextAt(row, kFieldColumn, std::string(kServerField, ' ')));
    } else {
        ToMessageForm();
    }
    const std::string text = Letters(c.pasted);
    std::string kept = text.substr(0, static_cast<std::size_t>(std::min(c.pasted, field)));
    if (c.server) kept = Upper(kept);
    const int bells = c.pasted > field ? 1 : 0;

    tmux().Paste(text);
    if (c.enterAfter) {
        tmux().SendKeys({"Enter"});
        ASSERT_TRUE(WaitForTextAt(questionRow, 5, question));
        EXPECT_EQ(TextAt(Screen(), row, kFieldColumn, field), Padded(kept, field));
    } else {
        ASSERT_TRUE(WaitForTextAt(row, kFieldColumn, Padded(kept, field)));
        tmux().SendKeys({"BSpace"});
        ASSERT_TRUE(
            WaitForTextAt(row, kFieldColumn, Padded(kept.substr(0, kept.size() - 1), field)));
        ExpectNoQuestion(questionRow);
    }
    if (bells > 0) WaitForBells(bells);
    EXPECT_EQ(Bells(), bells);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PasteIntoField,
                         ::testing::Values(PasteCase{"ServerOneShort", true, 14, false},
                                           PasteCase{"ServerOneShortThenEnter", true, 14, true},
                                           PasteCase{"ServerFull", true, 15, false},
                                           PasteCase{"ServerFullThenEnter", true, 15, true},
                                           PasteCase{"ServerOneOver", true, 16, false},
                                           PasteCase{"ServerOneOverThenEnter", true, 16, true},
                                           PasteCase{"ServerTwice", true, 30, false},
                                           PasteCase{"ServerTwiceThenEnter", true, 30, true},
                                           PasteCase{"MessageOneShort", false, 41, false},
                                           PasteCase{"MessageOneShortThenEnter", false, 41, true},
                                           PasteCase{"MessageFull", false, 42, false},
                                           PasteCase{"MessageFullThenEnter", false, 42, true},
                                           PasteCase{"MessageOneOver", false, 43, false},
                                           PasteCase{"MessageOneOverThenEnter", false, 43, true},
                                           PasteCase{"MessageTwice", false, 84, false},
                                           PasteCase{"MessageTwiceThenEnter", false, 84, true}),
                         qw::test::CaseName{});

// Line breaks in pasted text are blanks, not Enter; a character the code page lacks is
// refused once for the paste. At the question a paste answers nothing and sends nothing: a
// pasted "S" only rings, and the typed E that follows still edits.
TEST_F(InputSession, PastedLinesStayInTheFieldAndAPasteAnswersNoQuestion) {
    Start();
    ToMessageForm();
    tmux().Paste("hello\nworld \u2603!");
    ASSERT_TRUE(WaitForTextAt(kMessageRow, kFieldColumn, Padded("hello world !", kMessageField)));
    WaitForBells(1);
    ExpectNoQuestion(kMessageQuestionRow);
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(WaitForTextAt(kMessageQuestionRow, 5, kMessageQuestion));

    tmux().Paste("S");
    WaitForBells(2);
    tmux().Paste("s\n");
    WaitForBells(3);
    EXPECT_EQ(TextAt(Screen(), kMessageQuestionRow, 5, static_cast<int>(kMessageQuestion.size())),
              kMessageQuestion);
    tmux().SendKeys({"e"});
    EXPECT_TRUE(WaitForNoQuestion(kMessageQuestionRow)) << Dump(Screen());
    EXPECT_EQ(TextAt(Screen(), kMessageRow, kFieldColumn, kMessageField),
              Padded("hello world !", kMessageField));
    EXPECT_EQ(ReadFile(root / "send.log"), "");
    EXPECT_EQ(Bells(), 3);
}

// Keys the code page lacks that come in one read (fast typing over a slow link, a paste the
// terminal does not mark) ring once each; the characters beside them are taken.
TEST_F(InputSession, EachRefusedKeyOfOneReadRings) {
    environment["LANG"] = "C.UTF-8";
    Start();
    ToMessageForm();
    tmux().SendBytes(
        "a\xd0\x96\xd7\x90\xe6\xbc\xa2"
        "b");
    ASSERT_TRUE(WaitForTextAt(kMessageRow, kFieldColumn, Padded("ab", kMessageField)));
    WaitForBells(3);
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(WaitForTextAt(kMessageQuestionRow, 5, kMessageQuestion));
    EXPECT_EQ(Bells(), 3);
}

// ---- typed characters ---------------------------------------------------------------------

// A typed character: the bytes the terminal sends for it in the locale, and what goes into
// the message (code page 437), or nothing and a bell.
struct Typed {
    std::string bytes;
    std::string taken;  // "" when refused
};

struct ScriptCase {
    const char* name;
    const char* locale;   // compiled for the test unless charset is empty
    const char* charset;  // "" for a locale the system has
    std::vector<Typed> typed;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

class TypedCharacters : public InputSession, public ::testing::WithParamInterface<ScriptCase> {
  protected:
    void SetUp() override {
        InputSession::SetUp();
        if (IsSkipped()) return;
        const ScriptCase& c = GetParam();
        if (c.charset[0] == '\0') {
            environment["LANG"] = c.locale;
            return;
        }
        const fs::path locales = root / "locales";
        fs::create_directory(locales);
        const std::string name = test::CompileLocale(locales, c.locale, c.charset);
        if (name.empty())
            GTEST_SKIP() << "localedef cannot compile " << c.locale << "." << c.charset;
        environment["LANG"] = name;
        environment["LOCPATH"] = locales.string();
        // The screen comes in the locale's own set: an 8-bit one needs a terminal of that
        // set in front of tmux.
        const test::ScopedLocale locale(name, locales);
        if (locale.set() && MB_CUR_MAX == 1) {
            commandPrefix = std::string(QW_CHARSET_TERMINAL) + " " + c.charset + " ";
        }
    }
};

// Each character is typed on its own and its bell waited for, so every refusal is counted;
// the message then goes out and the send command gets what was taken, blanks as 255.
TEST_P(TypedCharacters, AreTakenIntoTheCodePageOrRefusedWithTheBell) {
    const ScriptCase& c = GetParam();
    Start();
    ToMessageForm();
    std::string message;
    int bells = 0;
    for (const Typed& typed : c.typed) {
        tmux().SendBytes(typed.bytes);
        if (typed.taken.empty()) {
            WaitForBells(++bells);
        } else {
            message += typed.taken;
            // The cursor moves on once the character is in.
            const int column = kFieldColumn + static_cast<int>(message.size());
            ASSERT_TRUE(qw::test::Eventually(
                [&] { return tmux().Format("#{cursor_x}") == std::to_string(column - 1); },
                kDeadlineSeconds))
                << typed.bytes;
        }
    }
    tmux().SendBytes("z\r");
    message += "z";
    ASSERT_TRUE(WaitForTextAt(kMessageQuestionRow, 5, kMessageQuestion));
    tmux().SendKeys({"S"});
    ASSERT_TRUE(WaitForTextAt(5, 3, "ALICE"));
    tmux().SendKeys({"Enter"});
    tmux().SendKeys({"Escape"});
    EndPauseOnceShown("Sending message");
    EndPauseOnceShown("Message sent to");
    ASSERT_TRUE(WaitForEnd(2 * kDeadlineSeconds));
    EXPECT_EQ(Bells(), bells);
    std::string sent = message;
    std::replace(sent.begin(), sent.end(), ' ', '\xFF');
    const auto calls = ReadSendCalls(ReadFile(root / "send.log"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"SEND", sent, "FS1/ALICE"}));
}

// What the box shows is what is sent: in an 8-bit locale, typed letters and signs that set
// has are drawn as themselves, not as their plain stand-ins.
class TypedInAnEightBitSet : public TypedCharacters {};

TEST_P(TypedInAnEightBitSet, ShowInTheBoxAsTheyAreSent) {
    const ScriptCase& c = GetParam();
    ASSERT_FALSE(commandPrefix.empty()) << c.locale << "." << c.charset << " is not 8-bit here";
    Start();
    ToMessageForm();
    std::string typed;
    std::string shown;  // UTF-8, as the terminal in front of tmux shows the set's bytes
    for (const Typed& t : c.typed) {
        // The set's own bytes from 0xA0 up; one at 0x80-0x9F is drawn from the line-drawing
        // set instead, and ASCII needs no showing.
        const bool own = t.bytes.size() == 1 && static_cast<unsigned char>(t.bytes[0]) >= 0xA0;
        if (t.taken.empty() || !own) continue;
        typed += t.bytes;
        shown += base::cp437::ToUtf8(t.taken);
    }
    tmux().SendBytes(typed);
    EXPECT_TRUE(WaitForTextAt(kMessageRow, kFieldColumn, shown)) << Dump(Screen());
}

// The 8-bit sets, whose own bytes the box shows as themselves.
const std::vector<ScriptCase> kEightBitScripts = {
    // a with ogonek and z with a dot as plain letters, e acute, the currency sign refused
    ScriptCase{"Latin2",
               "pl_PL",
               "ISO-8859-2",
               {{"\xb1", "a"}, {"\xbf", "z"}, {"\xe9", "\x82"}, {"\xa4", ""}}},
    // a box line and a double one, Cyrillic refused
    ScriptCase{"Koi8r",
               "ru_RU",
               "KOI8-R",
               {{"\x80", "\xc4"}, {"\xa0", "\xcd"}, {"\xc1", ""}, {"\xd6", ""}}},
    // e acute, u umlaut, micro, ae and one half, typed in Latin-1
    ScriptCase{"Latin1",
               "de_DE",
               "ISO-8859-1",
               {{"\xe9", "\x82"},
                {"\xfc", "\x81"},
                {"\xb5", "\xe6"},
                {"\xe6", "\x91"},
                {"\xbd", "\xab"}}}};

std::vector<ScriptCase> AllScripts() {
    std::vector<ScriptCase> all = {
        // Latin, Greek and box drawing the code page has; Latin letters with marks it lacks
        // as their plain letters; Cyrillic, Hebrew, Han, the euro sign and emoji refused.
        ScriptCase{"Utf8",
                   "C.UTF-8",
                   "",
                   {{"\xc3\xa9", "\x82"},
                    {"\xc3\x9f", "\xe1"},
                    {" ", " "},
                    {"\xcf\x80", "\xe3"},
                    {"\xce\xa3", "\xe4"},
                    {"\xe2\x95\x94", "\xc9"},
                    {"\xc5\xbc", "z"},
                    {"\xc5\x82", "l"},
                    {"\xc5\x91", "o"},
                    {"\xd0\x96", ""},
                    {"\xd7\x90", ""},
                    {"\xe6\xbc\xa2", ""},
                    {"\xe2\x82\xac", ""},
                    {"\xf0\x9f\x98\x80", ""}}}};
    all.insert(all.end(), kEightBitScripts.begin(), kEightBitScripts.end());
    all.insert(all.end(),
               {// e acute in two bytes, a Han character refused
                ScriptCase{"Gbk", "zh_CN", "GBK", {{"\xa8\xa6", "\x82"}, {"\xd6\xd0", ""}}},
                // With no character set but ASCII, a byte beyond it is no character.
                ScriptCase{"AsciiOnly", "C", "", {{"a", "a"}, {"\xe9", ""}}}});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Scripts, TypedCharacters, ::testing::ValuesIn(AllScripts()),
                         qw::test::CaseName{});
INSTANTIATE_TEST_SUITE_P(Scripts, TypedInAnEightBitSet, ::testing::ValuesIn(kEightBitScripts),
                         qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
