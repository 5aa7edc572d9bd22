/*
 * Feeds byte strings to the key decoder and compares the keystrokes, refusals and mouse events
 * that come out. Most cases are table rows run through DecodeAll, which feeds the bytes and then
 * lets every wait run out. Others drive Feed, Deadline and Expire by hand with made-up times in
 * seconds, so nothing sleeps: Feed holds back what may still grow, Deadline says until when, and
 * Expire settles it. Characters are read in the process's locale, which is UTF-8 here except where
 * the charset tests set another for one case.
 */
#include "pc/terminal/key_decoder.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <random>

#include "pc/machine/keys.hpp"
#include "tests/pc/terminal/decoder_test_support.hpp"
#include "tests/pc/terminal/keystroke_oracle.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/test_locales.hpp"

namespace qw::pc {
namespace {

using test::DecodeAll;
using test::IsValidEvent;
using test::Move;
using test::Press;
using test::Release;
using test::Wheel;

namespace k = keys;

// The decoder reads characters through the C library in the process's locale: these tests
// type UTF-8 unless one chooses another.
const bool kUtf8Locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;

// Already an InputEvent, so that it can stand beside keystrokes in the braced lists of expected
// events.
const InputEvent kRefused = Refusal{};

// The expected list is everything the bytes give once no more come; an empty list means they must
// vanish without a trace.
struct KeyCase {
    const char* name;
    std::string bytes;
    std::vector<InputEvent> expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// Shared by all the tables below. Each one registers under its own prefix, which has to be unique
// within this suite.
class KeyForms : public ::testing::TestWithParam<KeyCase> {};

// Compares whole lists, so an extra event or a wrong order fails just as a missing one does.
TEST_P(KeyForms, DecodeToPcKeystrokes) {
    EXPECT_EQ(DecodeAll(GetParam().bytes), GetParam().expected);
}

// The plain keys and the control characters.
INSTANTIATE_TEST_SUITE_P(
    PlainBytes, KeyForms,
    ::testing::Values(
        KeyCase{"LoneEsc", "\x1b", {k::Esc}}, KeyCase{"EnterAsCr", "\r", {k::Enter}},
        KeyCase{"EnterAsLf", "\n", {k::Enter}}, KeyCase{"BackspaceAsDel", "\x7f", {k::Backspace}},
        KeyCase{"BackspaceAsCtrlH", "\b", {k::Backspace}}, KeyCase{"Tab", "\t", {k::Tab}},
        KeyCase{"Space", " ", {k::Space}}, KeyCase{"Letters", "aZ", {k::Char('a'), k::Char('Z')}},
        KeyCase{"Digit", "7", {k::Char('7')}}, KeyCase{"CtrlA", "\x01", {Keystroke{1, 30}}},
        KeyCase{"CtrlZ", "\x1a", {Keystroke{26, 44}}},
        KeyCase{"CtrlBackslash", "\x1c", {Keystroke{28, 43}}},
        KeyCase{"CtrlAt", std::string(1, '\0'), {k::Extended(3)}}),
    qw::test::CaseName{});

// F-keys as xterm, VT220 / rxvt and the Linux console send them.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, KeyForms,
    ::testing::Values(KeyCase{"XtermF1", "\x1bOP", {k::F(1)}},
                      KeyCase{"XtermF4", "\x1bOS", {k::F(4)}},
                      KeyCase{"CsiF1", "\x1b[P", {k::F(1)}}, KeyCase{"VtF1", "\x1b[11~", {k::F(1)}},
                      KeyCase{"VtF3", "\x1b[13~", {k::F(3)}}, KeyCase{"F5", "\x1b[15~", {k::F(5)}},
                      KeyCase{"F6", "\x1b[17~", {k::F(6)}}, KeyCase{"F10", "\x1b[21~", {k::F(10)}},
                      KeyCase{"F11", "\x1b[23~", {k::F11}}, KeyCase{"F12", "\x1b[24~", {k::F12}},
                      KeyCase{"LinuxF1", "\x1b[[A", {k::F(1)}},
                      KeyCase{"LinuxF5", "\x1b[[E", {k::F(5)}}),
    qw::test::CaseName{});

// In xterm's form the second parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 5
// is Ctrl, 9 is Meta and is taken as Alt, and 6 is Ctrl with Shift, where Ctrl wins. rxvt instead
// changes the last character, "^" for Ctrl and "$" for Shift, puts a second Esc in front for Alt,
// or sends another number, such as 25 for Shift-F3.
INSTANTIATE_TEST_SUITE_P(ModifiedFunctionKeys, KeyForms,
                         ::testing::Values(KeyCase{"ShiftF1", "\x1b[1;2P", {k::ShiftF(1)}},
                                           KeyCase{"CtrlF1", "\x1b[1;5P", {k::CtrlF(1)}},
                                           KeyCase{"AltF1", "\x1b[1;3P", {k::AltF(1)}},
                                           KeyCase{"MetaF2IsAlt", "\x1b[1;9Q", {k::AltF(2)}},
                                           KeyCase{"OldXtermShiftF1", "\x1bO2P", {k::ShiftF(1)}},
                                           KeyCase{"ShiftF5", "\x1b[15;2~", {k::ShiftF(5)}},
                                           KeyCase{"CtrlF5", "\x1b[15;5~", {k::CtrlF(5)}},
                                           KeyCase{"AltF10", "\x1b[21;3~", {k::AltF(10)}},
                                           KeyCase{
                                               "CtrlShiftF3IsCtrl", "\x1b[13;6~", {k::CtrlF(3)}},
                                           KeyCase{"ShiftF12", "\x1b[24;2~", {k::Extended(136)}},
                                           KeyCase{"AltF11", "\x1b[23;3~", {k::Extended(139)}},
                                           KeyCase{"RxvtCtrlF1", "\x1b[11^", {k::CtrlF(1)}},
                                           KeyCase{"RxvtShiftF3", "\x1b[25~", {k::ShiftF(3)}},
                                           KeyCase{"RxvtShiftF10", "\x1b[34~", {k::ShiftF(10)}},
                                           KeyCase{"RxvtShiftF11", "\x1b[23$", {k::Extended(135)}},
                                           KeyCase{"RxvtAltF1", "\x1b\x1b[11~", {k::AltF(1)}},
                                           KeyCase{"ShiftTab", "\x1b[Z", {k::ShiftTab}},
                                           KeyCase{"LinuxShiftTab", "\x1b\t", {k::ShiftTab}}),
                         qw::test::CaseName{});

// One key has several spellings: "\x1b[" in normal mode, "\x1bO" in application mode, and numbers
// with a tilde that differ by terminal, as 1 and 7 for Home. Shift is dropped, so Shift-Up is
// plain Up, while Ctrl and Alt give keys of their own. rxvt marks modifiers by a small letter:
// "\x1b[a" is Shift-Up and "\x1bOd" Ctrl-Left.
INSTANTIATE_TEST_SUITE_P(
    CursorKeys, KeyForms,
    ::testing::Values(
        KeyCase{"UpNormalMode", "\x1b[A", {k::Up}},
        KeyCase{"DownApplicationMode", "\x1bOB", {k::Down}}, KeyCase{"Right", "\x1b[C", {k::Right}},
        KeyCase{"Left", "\x1bOD", {k::Left}}, KeyCase{"HomeCsiH", "\x1b[H", {k::Home}},
        KeyCase{"HomeSs3H", "\x1bOH", {k::Home}}, KeyCase{"HomeVt", "\x1b[1~", {k::Home}},
        KeyCase{"HomeRxvt", "\x1b[7~", {k::Home}}, KeyCase{"EndCsiF", "\x1b[F", {k::End}},
        KeyCase{"EndVt", "\x1b[4~", {k::End}}, KeyCase{"EndRxvt", "\x1b[8~", {k::End}},
        KeyCase{"PgUp", "\x1b[5~", {k::PgUp}}, KeyCase{"PgDn", "\x1b[6~", {k::PgDn}},
        KeyCase{"Ins", "\x1b[2~", {k::Ins}}, KeyCase{"Del", "\x1b[3~", {k::Del}},
        KeyCase{"ShiftUpIsUp", "\x1b[1;2A", {k::Up}}, KeyCase{"RxvtShiftUpIsUp", "\x1b[a", {k::Up}},
        KeyCase{"CtrlLeft", "\x1b[1;5D", {k::CtrlLeft}},
        KeyCase{"CtrlRight", "\x1b[1;5C", {k::CtrlRight}},
        KeyCase{"CtrlEnd", "\x1b[1;5F", {k::CtrlEnd}},
        KeyCase{"CtrlHome", "\x1b[1;5H", {k::CtrlHome}},
        KeyCase{"CtrlPgUp", "\x1b[5;5~", {k::CtrlPgUp}},
        KeyCase{"CtrlPgDn", "\x1b[6;5~", {k::CtrlPgDn}},
        KeyCase{"RxvtCtrlLeft", "\x1bOd", {k::CtrlLeft}},
        KeyCase{"RxvtCtrlEnd", "\x1b[8^", {k::CtrlEnd}},
        KeyCase{"AltUp", "\x1b[1;3A", {k::Extended(152)}},
        KeyCase{"KeypadEnter", "\x1bOM", {k::Enter}},
        KeyCase{"KeypadDigit", "\x1bOp", {k::Char('0')}}),
    qw::test::CaseName{});

// Alt comes as an Esc right before the character, and a capital gives the same key as its small
// letter. "\x1bO" could also start a function key, so it is Alt-O only once nothing follows. Of
// two Escs the first stands alone if the second joins what comes next: Esc, then Alt-Enter. The
// literals for "c" and "1" are split because both are hex digits, which "\x1b" would otherwise
// swallow.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, KeyForms,
    ::testing::Values(KeyCase{"AltC",
                              "\x1b"
                              "c",
                              {k::Alt('c')}},
                      KeyCase{"AltR", "\x1br", {k::Alt('r')}},
                      KeyCase{"AltShiftQ", "\x1bQ", {k::Alt('q')}},
                      KeyCase{"AltM", "\x1bm", {k::Alt('m')}},
                      KeyCase{"AltO", "\x1bO", {k::Alt('o')}},
                      KeyCase{"Alt1",
                              "\x1b"
                              "1",
                              {k::Extended(120)}},
                      KeyCase{"AltEquals", "\x1b=", {k::Extended(131)}},
                      KeyCase{"EscEsc", "\x1b\x1b", {k::Esc, k::Esc}},
                      KeyCase{"EscThenAltEnter", "\x1b\x1b\r", {k::Esc, k::Extended(28)}}),
    qw::test::CaseName{});

// Without this locale the UTF-8 tables would fail in many places; this one failure names the
// cause.
TEST(KeyDecoderLocale, TheseTestsTypeUtf8) {
    EXPECT_TRUE(kUtf8Locale) << "no C.UTF-8 locale";
}

// Typed characters of several scripts. Code page 437 has é, ß, Greek π and Σ and the shade
// blocks; a Latin letter with a mark it lacks comes as its plain letter; Cyrillic, Han, the
// euro sign and emoji it lacks are refused; the smiley is only the look of control code 1,
// which must not arrive as Ctrl-A.
INSTANTIATE_TEST_SUITE_P(
    Utf8Input, KeyForms,
    ::testing::Values(KeyCase{"EAcute", "\xc3\xa9", {k::Char(0x82)}},
                      KeyCase{"SharpS", "\xc3\x9f", {k::Char(0xE1)}},
                      KeyCase{"GreekBetaAsSharpS", "\xce\xb2", {k::Char(0xE1)}},
                      KeyCase{"GreekPi", "\xcf\x80", {k::Char(0xE3)}},
                      KeyCase{"GreekCapitalSigma", "\xce\xa3", {k::Char(0xE4)}},
                      KeyCase{"LightShade", "\xe2\x96\x91", {k::Char(0xB0)}},
                      KeyCase{"NoBreakSpace", "\xc2\xa0", {k::Char(0xFF)}},
                      KeyCase{"ZWithDotAsZ", "\xc5\xbc", {k::Char('z')}},
                      KeyCase{"CapitalLWithStrokeAsL", "\xc5\x81", {k::Char('L')}},
                      KeyCase{"OWithDoubleAcuteAsO", "\xc5\x91", {k::Char('o')}},
                      KeyCase{"VietnameseAsPlainLetter", "\xe1\xbb\x87", {k::Char('e')}},
                      KeyCase{"CyrillicRefused", "\xd0\x96", {kRefused}},
                      KeyCase{"GreekLambdaRefused", "\xce\xbb", {kRefused}},
                      KeyCase{"HebrewRefused", "\xd7\x90", {kRefused}},
                      KeyCase{"HanRefused", "\xe6\xbc\xa2", {kRefused}},
                      KeyCase{"EuroRefused", "\xe2\x82\xac", {kRefused}},
                      KeyCase{"SmileyRefused", "\xe2\x98\xba", {kRefused}},
                      KeyCase{"EmojiRefused", "\xf0\x9f\x98\x80", {kRefused}},
                      KeyCase{"BetweenLetters",
                              "a\xc3\xa9z\xd0\x96!",
                              {k::Char('a'), k::Char(0x82), k::Char('z'), kRefused, k::Char('!')}}),
    qw::test::CaseName{});

// Unknown or malformed input is dropped, and what follows it still decodes.
INSTANTIATE_TEST_SUITE_P(
    Garbage, KeyForms,
    ::testing::Values(KeyCase{"DeviceAttributesReply", "\x1b[?1;2c", {}},
                      KeyCase{"EmptyPaste", "\x1b[200~", {}}, KeyCase{"FocusIn", "\x1b[I", {}},
                      KeyCase{"UnknownTildeNumber", "\x1b[99~", {}},
                      KeyCase{"HugeParameter", "\x1b[123456789~x", {k::Char('x')}},
                      KeyCase{"InvalidUtf8Lead",
                              "\xff"
                              "a",
                              {kRefused, k::Char('a')}},
                      KeyCase{"BrokenUtf8", "\xc3(", {kRefused, k::Char('(')}},
                      KeyCase{"OverlongUtf8", "\xc0\xaf", {kRefused, kRefused}},
                      KeyCase{"Utf8CutOffAtTheEnd", "\xe2\x96", {kRefused}},
                      KeyCase{"EscInsideCsi", "\x1b[1\x1b[A", {k::Up}},
                      KeyCase{"ControlInsideCsi", "\x1b[\r", {k::Enter}},
                      KeyCase{"UnfinishedCsiAtEnd", "\x1b[1;5", {}},
                      KeyCase{"AltPunctuation", "\x1b!", {}},
                      KeyCase{"SequenceThenText", "\x1b[Ax", {k::Up, k::Char('x')}}),
    qw::test::CaseName{});

// ---- mouse reports ------------------------------------------------------------------------

std::string X10(int code, int column, int row) {
    // The old report is three bytes, each with 32 added so that none is a control character, and
    // the column comes before the row. Code 0 at column 10, row 5 gives the bytes 32, 42 and 37.
    return std::string("\x1b[M") + static_cast<char>(32 + code) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
}

// Reports number the buttons 0 left, 1 middle, 2 right, and the events 1 left, 3 middle, 2 right.
// Adding 32 marks motion, and 64 and 65 are the wheel. The SGR form ends in "M" for a press and
// "m" for a release. The old form's release is code 3, which names no button, so the decoder must
// remember the one held: after a right press it gives Release(2), and with nothing held no event
// at all. Cells count from 1, so 0 or less drops the report.
INSTANTIATE_TEST_SUITE_P(
    MouseReports, KeyForms,
    ::testing::Values(
        KeyCase{"SgrLeftClick", "\x1b[<0;10;5M\x1b[<0;10;5m", {Press(1, 5, 10), Release(1, 5, 10)}},
        KeyCase{"SgrRightPress", "\x1b[<2;3;4M", {Press(2, 4, 3)}},
        KeyCase{"SgrMiddlePress", "\x1b[<1;3;4M", {Press(3, 4, 3)}},
        KeyCase{"SgrDrag",
                "\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<0;2;1m",
                {Press(1, 1, 1), Move(1, 1, 2), Release(1, 1, 2)}},
        KeyCase{"SgrModifiersIgnored", "\x1b[<16;7;8M", {Press(1, 8, 7)}},
        KeyCase{"SgrWheel", "\x1b[<64;1;2M\x1b[<65;3;4M", {Wheel(-1, 2, 1), Wheel(1, 4, 3)}},
        KeyCase{"SgrWheelSidewaysDropped", "\x1b[<66;1;1M\x1b[<67;1;1M", {}},
        KeyCase{"X10Wheel", X10(64, 5, 6) + X10(65, 5, 6), {Wheel(-1, 6, 5), Wheel(1, 6, 5)}},
        KeyCase{"SgrMissingField", "\x1b[<0;10M", {}}, KeyCase{"SgrZeroCell", "\x1b[<0;0;0M", {}},
        KeyCase{"X10Click", X10(0, 10, 5) + X10(3, 10, 5), {Press(1, 5, 10), Release(1, 5, 10)}},
        KeyCase{"X10RightDrag",
                X10(2, 1, 1) + X10(34, 3, 2) + X10(3, 3, 2),
                {Press(2, 1, 1), Move(2, 2, 3), Release(2, 2, 3)}},
        KeyCase{"X10ReleaseWithNothingHeld", X10(3, 4, 4), {}},
        KeyCase{"X10BelowRange", std::string("\x1b[M") + '\x20' + '\x1f' + '\x21', {}}),
    qw::test::CaseName{});

// ---- bytes split across reads -------------------------------------------------------------

TEST(KeyDecoderSplit, SequencesSplitAtEveryPointDecodeTheSame) {
    // Each entry must give exactly one event, and only with its last byte, so that the first part
    // of a split can be expected to give none.
    const std::vector<std::pair<std::string, InputEvent>> cases = {
        {"\x1b[15;5~", k::CtrlF(5)},
        {"\x1b[1;5D", k::CtrlLeft},
        {"\x1bOP", k::F(1)},
        {"\x1b\x1b[11~", k::AltF(1)},
        {"\x1b[<0;12;7M", Press(1, 7, 12)},
        {X10(0, 12, 7), Press(1, 7, 12)},
        {"\xe2\x96\x91", k::Char(0xB0)},
    };
    for (const auto& [bytes, expected] : cases) {
        // Runs from 1 to one less than the length, so both parts always hold at least a byte.
        for (std::size_t split = 1; split < bytes.size(); ++split) {
            SCOPED_TRACE(::testing::PrintToString(bytes) + " split at " + std::to_string(split));
            KeyDecoder decoder;
            auto first = decoder.Feed(bytes.substr(0, split), 0.0);
            EXPECT_TRUE(first.empty());
            // Held bytes must come with a deadline, or a caller waiting for input would not know
            // when to call Expire.
            EXPECT_TRUE(decoder.Deadline().has_value());
            // Ten milliseconds later, which is still within the wait of a lone Esc, the shortest
            // one. A split right after the first byte depends on that.
            auto second = decoder.Feed(bytes.substr(split), 0.010);
            EXPECT_EQ(second, std::vector<InputEvent>{expected});
            EXPECT_FALSE(decoder.Deadline().has_value());
        }
    }
}

// The terminal's answers about its modes: taken out of the keys whole, however they come
// split, with the keys around them kept; a shape that is no answer stays what it was.
TEST(KeyDecoderModeAnswers, AreReportedAndNeverTyped) {
    struct Case {
        std::string bytes;
        std::vector<ModeReport> reports;
        std::vector<InputEvent> keys;
    };
    // An answer is "\x1b[?", the mode, ";", its state and "$y", so "\x1b[?69;2$y" is reported as
    // {69, 2}. Two answers in a row are kept in the order they came.
    const std::vector<Case> cases = {
        {"\x1b[?69;2$y", {{69, 2}}, {}},
        {"a\x1b[?69;1$yb", {{69, 1}}, {k::Char('a'), k::Char('b')}},
        {"\x1b[?69;0$y\x1b[?1036;2$y", {{69, 0}, {1036, 2}}, {}},
        {"\x1b[?69$yq", {}, {k::Char('q')}},   // no state: not an answer, dropped whole
        {"\x1b[23$", {}, {k::Extended(135)}},  // rxvt's Shift-F11 keeps its meaning
    };
    // Includes the split at the full length: there the first Feed gets everything and the second
    // an empty string, which must change nothing.
    for (const Case& c : cases)
        for (std::size_t split = 1; split <= c.bytes.size(); ++split) {
            SCOPED_TRACE(::testing::PrintToString(c.bytes) + " split at " + std::to_string(split));
            KeyDecoder decoder;
            auto events = decoder.Feed(c.bytes.substr(0, split), 0.0);
            for (auto& e : decoder.Feed(c.bytes.substr(split), 0.010)) events.push_back(e);
            // Settles whatever is still held, so the comparison covers all the events and not only
            // those Feed gave at once.
            for (auto& e : decoder.Expire(1.0)) events.push_back(e);
            EXPECT_EQ(events, c.keys);
            EXPECT_EQ(decoder.TakeModeReports(), c.reports);
            // Taking the reports empties the list, so a caller does not see the same answer twice.
            EXPECT_TRUE(decoder.TakeModeReports().empty());
        }
}

// ---- Esc decided by time ------------------------------------------------------------------

TEST(KeyDecoderTiming, LoneEscWaitsShortlyThenIsEsc) {
    KeyDecoder decoder;
    // Nothing may come yet, since this byte also begins every sequence and every Alt key.
    EXPECT_TRUE(decoder.Feed("\x1b", 1.0).empty());
    ASSERT_TRUE(decoder.Deadline().has_value());
    double deadline = *decoder.Deadline();
    // Bounds rather than an exact value: the wait may change, but must not pass 50 milliseconds,
    // beyond which Esc would feel slow.
    EXPECT_GT(deadline, 1.0);
    EXPECT_LE(deadline, 1.05);
    // Halfway is too early, and the deadline itself is late enough. A caller that waits until
    // exactly Deadline() and passes that time must get the key, or it would loop without progress.
    EXPECT_TRUE(decoder.Expire(1.0 + (deadline - 1.0) / 2).empty());
    EXPECT_EQ(decoder.Expire(deadline), std::vector<InputEvent>{k::Esc});
    EXPECT_FALSE(decoder.Deadline().has_value());
}

// The Esc is still pending after 10 milliseconds, so both bytes become one keystroke.
TEST(KeyDecoderTiming, LetterSoonAfterEscIsAlt) {
    KeyDecoder decoder;
    decoder.Feed("\x1b", 1.0);
    EXPECT_EQ(decoder.Feed("c", 1.010), std::vector<InputEvent>{k::Alt('c')});
}

TEST(KeyDecoderTiming, LetterLongAfterEscIsEscThenLetter) {
    KeyDecoder decoder;
    decoder.Feed("\x1b", 1.0);
    // No Expire was called in between: Feed must itself compare its time with the deadline and
    // give out the overdue Esc before it reads the letter.
    EXPECT_EQ(decoder.Feed("c", 1.5), (std::vector<InputEvent>{k::Esc, k::Char('c')}));
}

TEST(KeyDecoderTiming, StartedSequenceWaitsLongerThanLoneEsc) {
    KeyDecoder decoder;
    decoder.Feed("\x1b[1;5", 1.0);
    // 0.1 seconds is past the longest wait allowed for a lone Esc, yet the sequence is still open,
    // and the "D" then completes "\x1b[1;5D".
    EXPECT_TRUE(decoder.Expire(1.1).empty());
    EXPECT_EQ(decoder.Feed("D", 1.1), std::vector<InputEvent>{k::CtrlLeft});
}

// The bytes of the broken sequence must not turn up as typed text, and the state must be clean
// afterwards: the same "D" that would have completed Ctrl-Left is an ordinary letter at 5.0.
TEST(KeyDecoderTiming, UnfinishedSequenceIsDroppedAtItsDeadline) {
    KeyDecoder decoder;
    decoder.Feed("\x1b[1;5", 1.0);
    ASSERT_TRUE(decoder.Deadline().has_value());
    EXPECT_TRUE(decoder.Expire(*decoder.Deadline()).empty());
    EXPECT_FALSE(decoder.Deadline().has_value());
    EXPECT_EQ(decoder.Feed("D", 5.0), std::vector<InputEvent>{k::Char('D')});
}

TEST(KeyDecoderTiming, NothingPendingHasNoDeadline) {
    KeyDecoder decoder;
    EXPECT_FALSE(decoder.Deadline().has_value());
    // Letters and a finished sequence leave nothing to wait for, so the deadline stays unset after
    // input as well as before it.
    decoder.Feed("abc\x1b[A", 1.0);
    EXPECT_FALSE(decoder.Deadline().has_value());
}

// ---- the terminal's own key sequences and other character sets ----------------------------

TEST(KeyDecoderTerminfo, AddedSequenceTakesPrecedenceOverItsShape) {
    // Added sequences are tried before the general shapes: "\x1b[11~" would be F1 by its shape and
    // "\x1bx" an Alt key. The added "\x1b[1" must not cut "\x1b[1~" short, which is still Home,
    // and the "x" added without an Esc stays a typed letter.
    KeyDecoder decoder;
    decoder.AddSequence("\x1b[11~", k::F(2));  // a terminal that numbers its keys oddly
    decoder.AddSequence("\x1b[99~", k::F(9));  // a number the shapes do not know
    decoder.AddSequence("\x1bx", k::F(3));
    decoder.AddSequence("\x1b[1", k::F(4));  // shorter than any sequence it could start
    decoder.AddSequence("x", k::F(5));       // no Esc: ignored
    // Uses the overload that takes a decoder, as the sequences were added to this one.
    EXPECT_EQ(DecodeAll(decoder, "\x1b[11~\x1b[99~\x1bx\x1b[1~x"),
              (std::vector<InputEvent>{k::F(2), k::F(9), k::F(3), k::Home, k::Char('x')}));
}

// Characters of other character sets, read by the C library in locales compiled for the
// test: single-byte Latin-2 and KOI8-R, double-byte GBK (whose second byte may look like
// ASCII), and plain ASCII in the C locale.
struct CharsetCase {
    const char* name;
    const char* locale;
    // Empty when the locale is to be used as the system has it, without compiling one.
    const char* charset;
    std::string bytes;
    std::vector<InputEvent> expected;
};

void PrintTo(const CharsetCase& c, std::ostream* os) {
    *os << c.name;
}

// The folder for compiled locales is made once for the whole suite and shared by its cases.
class KeyDecoderCharset : public ::testing::TestWithParam<CharsetCase> {
  protected:
    // mkdtemp writes the final name over the X's, so it needs a writable string. folder_ is set
    // only on success; if it stays empty, the cases that need it fail with a clear assertion.
    static void SetUpTestSuite() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qw-locales-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    }
    // The error_code form does not throw, so leftovers that cannot be deleted do not disturb the
    // test run. Nothing is removed if no folder was made.
    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    static std::filesystem::path folder_;
};

// A static member that is not inline needs this one definition outside its class.
std::filesystem::path KeyDecoderCharset::folder_;

TEST_P(KeyDecoderCharset, ReadsTheLocalesCharacters) {
    const CharsetCase& c = GetParam();
    std::string name = c.locale;
    if (c.charset[0] != '\0') {
        // Asked only where a locale must be compiled; the case in the C locale runs without the
        // folder.
        ASSERT_FALSE(folder_.empty());
        name = test::CompileLocale(folder_, c.locale, c.charset);
        if (name.empty())
            GTEST_SKIP() << "localedef cannot compile " << c.locale << "." << c.charset;
    }
    // Has to live until the decoding is done, because the decoder reads characters in the locale
    // set at that moment.
    const test::ScopedLocale locale(name, c.charset[0] != '\0' ? folder_ : "");
    ASSERT_TRUE(locale.set()) << name;
    EXPECT_EQ(DecodeAll(c.bytes), c.expected);
}

// In GBK the bytes 0x81 0x40 are one character and give one refusal; read singly, the second would
// come out as a typed "@". In the C locale the two UTF-8 bytes of an e acute are no characters at
// all, so each is refused by itself and the "a" after them still arrives.
INSTANTIATE_TEST_SUITE_P(
    Locales, KeyDecoderCharset,
    ::testing::Values(
        // a with ogonek, z with a dot, l with a stroke, e acute, o umlaut, the currency sign
        CharsetCase{
            "Latin2",
            "pl_PL",
            "ISO-8859-2",
            "\xb1\xbf\xb3\xe9\xf6\xa4",
            {k::Char('a'), k::Char('z'), k::Char('l'), k::Char(0x82), k::Char(0x94), kRefused}},
        CharsetCase{"Latin1",
                    "fr_FR",
                    "ISO-8859-1",
                    "\xe9\xdf\xe7",
                    {k::Char(0x82), k::Char(0xE1), k::Char(0x87)}},
        // a horizontal line, then Cyrillic a
        CharsetCase{"Koi8r", "ru_RU", "KOI8-R", "\x80\xc1", {k::Char(0xC4), kRefused}},
        // e acute, a Han character whose second byte is "@", then x
        CharsetCase{
            "Gbk", "zh_CN", "GBK", "\xa8\xa6\x81\x40x", {k::Char(0x82), kRefused, k::Char('x')}},
        CharsetCase{"AsciiInTheCLocale",
                    "C",
                    "",
                    "\xc3\xa9"
                    "a",
                    {kRefused, kRefused, k::Char('a')}}),
    qw::test::CaseName{});

// ---- bracketed paste ------------------------------------------------------------------------

std::vector<InputEvent> PastedText(const std::string& text) {
    // The text is given in code page bytes, not in UTF-8, so an e acute is written \x82. The cast
    // keeps bytes above 0x7F from turning negative where char is signed.
    std::vector<InputEvent> events;
    for (char c : text) events.emplace_back(k::Pasted(static_cast<std::uint8_t>(c)));
    return events;
}

// Takes the first list by value and extends that copy, so callers can chain it onto PastedText.
std::vector<InputEvent> Then(std::vector<InputEvent> events, const std::vector<InputEvent>& more) {
    events.insert(events.end(), more.begin(), more.end());
    return events;
}

// Pasted text is characters flagged pasted: never a key, a line break only a blank between
// words, an Esc or a character the code page lacks refused once at the end.
INSTANTIATE_TEST_SUITE_P(
    Pastes, KeyForms,
    ::testing::Values(
        KeyCase{"Word", "\x1b[200~hello\x1b[201~", PastedText("hello")},
        KeyCase{"ThenTypedEnter", "\x1b[200~ab\x1b[201~\r", Then(PastedText("ab"), {k::Enter})},
        KeyCase{"LineBreaksBetweenWordsAreBlanks", "\x1b[200~one\r\ntwo\n\tthree\r\n\x1b[201~",
                PastedText("one two three")},
        KeyCase{"KeySequencesAreText", "\x1b[200~a\x1b[Ab\x1b[201~",
                Then(PastedText("a[Ab"), {kRefused})},
        KeyCase{"ControlsRefused",
                "\x1b[200~a\x7f\x03"
                "b\x1b[201~",
                Then(PastedText("ab"), {kRefused})},
        KeyCase{"CharactersOfTheLocale", "\x1b[200~caf\xc3\xa9 \xe2\x98\x83.\x1b[201~",
                Then(PastedText("caf\x82 ."), {kRefused})},
        KeyCase{"EndMarkAlone", "\x1b[201~x", {k::Char('x')}}),
    qw::test::CaseName{});

TEST(KeyDecoderPaste, ComesWholeAtItsEndHoweverItIsSplit) {
    // The splits fall inside the start mark, between the words, between the two bytes of the e
    // acute and inside the end mark.
    const std::string bytes = "\x1b[200~ab c\xc3\xa9\x1b[201~";
    const auto expected = PastedText("ab c\x82");
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        SCOPED_TRACE("split at " + std::to_string(split));
        KeyDecoder decoder;
        // Even text that has arrived in full is held until the end mark is complete, so the caller
        // gets the paste in one piece.
        EXPECT_TRUE(decoder.Feed(bytes.substr(0, split), 0.0).empty());
        EXPECT_EQ(decoder.Feed(bytes.substr(split), 0.010), expected);
        EXPECT_FALSE(decoder.Deadline().has_value());
    }
}

// Ten characters over the limit are dropped, but they give a single refusal after the text, not
// ten.
TEST(KeyDecoderPaste, TakesAtMostItsLimitAndRefusesTheRest) {
    const std::string text(KeyDecoder::kPasteLimit + 10, 'x');
    EXPECT_EQ(DecodeAll("\x1b[200~" + text + "\x1b[201~"),
              Then(PastedText(text.substr(0, KeyDecoder::kPasteLimit)), {kRefused}));
}

// A paste whose end mark never comes ends a while after its last byte; keys after that are
// typed keys again.
TEST(KeyDecoderPaste, WithoutItsEndMarkEndsAfterItsWait) {
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.Feed("\x1b[200~ab", 1.0).empty());
    // Another byte starts the wait afresh: the deadline counts from 2.0, when "c" came, and not
    // from the start of the paste at 1.0.
    EXPECT_TRUE(decoder.Feed("c", 2.0).empty());
    ASSERT_TRUE(decoder.Deadline().has_value());
    EXPECT_DOUBLE_EQ(*decoder.Deadline(), 2.0 + KeyDecoder::Options{}.pasteSeconds);
    EXPECT_TRUE(decoder.Expire(3.0).empty());
    // The text gathered so far is delivered, not thrown away as an unfinished key sequence would
    // be.
    EXPECT_EQ(decoder.Expire(*decoder.Deadline()), PastedText("abc"));
    // Shows that paste mode has ended: inside a paste this byte would be a line break and not
    // Enter.
    EXPECT_EQ(decoder.Feed("\r", 10.0), std::vector<InputEvent>{k::Enter});
}

// ---- random input -------------------------------------------------------------------------

// Bytes biased towards the ones that start and continue sequences, in random chunks at
// random times: every event must be a valid one, and nothing may stay stuck.
TEST(KeyDecoderRandom, AnyInputGivesOnlyValidEventsAndNeverSticks) {
    // A fixed seed gives the same input on each run, so a failure can be repeated.
    std::mt19937 random(20240601);
    const std::string interesting = "\x1b[O<;M~^$0123456789ABCDHFPQRSZmabcd\x7f\r\t\xc3\xe2\x80";
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, interesting.size() - 1);
    std::uniform_int_distribution<int> chunk(1, 12);
    std::uniform_real_distribution<double> gap(0.0, 0.08);
    // One decoder serves all the rounds, so whatever a chunk leaves unfinished meets the bytes of
    // the next.
    KeyDecoder decoder;
    double now = 0;
    std::size_t events = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        // Two bytes in three come from the chosen string, which makes real sequences and near
        // misses common; the third may have any value.
        for (int i = chunk(random); i > 0; --i)
            bytes.push_back(
                static_cast<char>(random() % 3 ? interesting[pick(random)] : anyByte(random)));
        // Gaps reach 0.08 seconds, longer than a lone Esc may wait, so some pending input runs out
        // between chunks and some is continued.
        now += gap(random);
        for (const auto& event : decoder.Feed(bytes, now)) {
            ASSERT_TRUE(IsValidEvent(event)) << ::testing::PrintToString(event);
            ++events;
        }
        for (const auto& event : decoder.Expire(now)) ASSERT_TRUE(IsValidEvent(event));
        // After Expire a deadline may remain, but not further off than the wait of a paste, the
        // longest there is. A later one would mean input that stays stuck.
        if (auto deadline = decoder.Deadline()) {
            ASSERT_LE(*deadline, now + KeyDecoder::Options{}.pasteSeconds);
        }
    }
    // Ten seconds on, every wait has passed and nothing may be pending. The count of events proves
    // that the checks in the loop had something to check.
    decoder.Expire(now + 10);
    EXPECT_FALSE(decoder.Deadline().has_value());
    EXPECT_GT(events, 0u);
}

}  // namespace
}  // namespace qw::pc
