// The main flow's small decisions on their own: answers from keys, the error table, the
// temporary file's place, the send command's arguments and the help text.
#include <gtest/gtest.h>

#include "main/error_exit.hpp"
#include "main/hot_keys.hpp"
#include "main/sending.hpp"
#include "main/temp_file.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

// A key is one byte for a character, or a zero byte followed by a scan code for a key without one.
struct KeyCase {
    std::string key;
    std::string answer;
    int answerCode;
};

// Shown in the test list instead of the bytes of the case.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "key";
    // Without the step through unsigned char, "\xE9" would print as -23 instead of 233 where char
    // is signed.
    for (char byte : c.key) *os << ' ' << static_cast<int>(static_cast<unsigned char>(byte));
}

class Answers : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Answers, ComeFromOneKey) {
    Answer read = AnswerFromKey(GetParam().key);
    EXPECT_EQ(read.answer, GetParam().answer);
    EXPECT_EQ(read.answerCode, GetParam().answerCode);
}

// The explicit length 2 keeps the leading zero byte, at which a plain literal would end. Only a
// one-byte letter is raised to upper case: "a" gives "A", but scan code 100 stays "d", since "D"
// with 68 would mean F10. A digit gives its value, and a small scan code such as 30 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, Answers,
    ::testing::Values(KeyCase{"a", "A", 0}, KeyCase{"E", "E", 0}, KeyCase{"7", "7", 7},
                      KeyCase{"0", "0", 0}, KeyCase{"\xE9", "\xE9", 0},
                      KeyCase{std::string("\0;", 2), ";", 59},       // F1
                      KeyCase{std::string("\0D", 2), "D", 68},       // F10
                      KeyCase{std::string("\0H", 2), "H", 72},       // Up
                      KeyCase{std::string("\0\x1E", 2), "\x1E", 0},  // Alt-A: a fresh 0
                      KeyCase{std::string("\0d", 2), "d", 100},      // Ctrl-F7 stays itself
                      KeyCase{std::string("\0s", 2), "s", 115}),
    qw::test::CaseName{});  // Ctrl-Left is not S

TEST(ErrorTable, KnowsItsNumbersAndNoOthers) {
    // An assertion, because the next line dereferences the optional.
    ASSERT_TRUE(KnownError(61).has_value());
    EXPECT_EQ(KnownError(61)->beeps, 3);
    EXPECT_EQ(KnownError(75)->message, KnownError(76)->message);
    // 77 is the first number past the table's end; 70 and 71 fall in the gap before 75.
    for (int number : {0, 1, 27, 70, 71, 77, 32767}) EXPECT_FALSE(KnownError(number)) << number;
}

// The prefix goes straight in front of the file's name, so unless empty it must end in a slash.
struct PrefixCase {
    std::string fileDir;
    std::string startDir;
    std::string prefix;
};

// Shown in the test list instead of the bytes of the case.
void PrintTo(const PrefixCase& c, std::ostream* os) {
    *os << '"' << c.fileDir << "\" from " << c.startDir;
}

class TempFilePrefixes : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(TempFilePrefixes, PutTheFileInsideTheDirectory) {
    EXPECT_EQ(TempFilePrefix(GetParam().fileDir, GetParam().startDir), GetParam().prefix);
}

// An empty setting stays empty and is not replaced by the start directory. A relative one is
// joined to the start directory with ".." left unresolved, and a slash is added only where none
// stands, so "t" from "/" gives "/t/" and not "//t/".
INSTANTIATE_TEST_SUITE_P(Settings, TempFilePrefixes,
                         ::testing::Values(PrefixCase{"", "/home/u", ""},
                                           PrefixCase{"/var/t/", "/home/u", "/var/t/"},
                                           PrefixCase{"/var/t", "/home/u", "/var/t/"},
                                           PrefixCase{"t", "/home/u", "/home/u/t/"},
                                           PrefixCase{"../t/", "/home/u", "/home/u/../t/"},
                                           PrefixCase{"t", "/", "/t/"},
                                           PrefixCase{"/", "/home/u", "/"}),
                         qw::test::CaseName{});

// The string is changed in place. The tab at the end shows that other white space is kept.
TEST(BindBlanks, TurnsEveryBlankIntoCharacter255AndNothingElse) {
    std::string text = " two  words\t";
    BindBlanks(text);
    EXPECT_EQ(text, "\xFFtwo\xFF\xFFwords\t");
}

// Each argument is one element passed on as it stands: the quotes in the message gain no escapes,
// and the blank in "FS 1" neither splits the name nor becomes character 255.
TEST(SendArguments, AreTheCommandTheMessageAndServerSlashName) {
    EXPECT_EQ(SendArguments("a\xFF\"b\"", "FS 1", "JOE"),
              (std::vector<std::string>{"SEND", "a\xFF\"b\"", "FS 1/JOE"}));
}

TEST(HelpText, IsTheFourteenLinesJoined) {
    std::string text = HelpText();
    // The exact size catches a blank lost or doubled where two lines join, which the checks of the
    // start, the end and one phrase would miss.
    EXPECT_EQ(text.size(), 1079u);
    EXPECT_TRUE(text.starts_with("This program is a front end to the Novell Advanced Netware "));
    EXPECT_TRUE(text.ends_with("both a simple calculator and calendar are provided. "));
    EXPECT_NE(text.find("to whomever you select."), std::string::npos);
}

}  // namespace
}  // namespace qw::test
