/*
 * Checks the key readers with input that comes in two ways. PushKey puts a key into the machine's
 * buffer before the reader is called, while Key, Idle and Paste on the host script what arrives
 * once the reader waits. ReadKey treats the two differently, so the choice matters in each test.
 * The paste tests also look at the tunes played, which show whether a paste was refused.
 */
#include <gtest/gtest.h>

#include "console/dos_services.hpp"
#include "console/keyboard_mouse.hpp"
#include "pc/machine/keys.hpp"
#include "tests/support/headless_fixture.hpp"

namespace qw::test {
namespace {

namespace keys = pc::keys;

class KeyboardTest : public test::HeadlessTest {};

TEST_F(KeyboardTest, ReadKeyGivesTheCharacterOrMinusTheScanCode) {
    struct Case {
        pc::Keystroke key;
        int code;
    };
    // A key without a character gives its scan code negated, so F1 with 59 gives -59. Character
    // 0xE9 must come out as 233: sign extension would make it negative and pass it off as a scan
    // code.
    for (const Case c : {Case{keys::Esc, 27}, Case{keys::Enter, 13}, Case{keys::F(1), -59},
                         Case{keys::Up, -72}, Case{keys::Char(0xE9), 0xE9}}) {
        host().Key(c.key);
        EXPECT_EQ(ReadKey(), c.code);
    }
}

TEST_F(KeyboardTest, ReadKeyDiscardsTypeAhead) {
    machine().PushKey(keys::Char('y'));
    machine().PushKey(keys::Char('n'));
    host().Idle(0.5).Key(keys::Esc);
    EXPECT_EQ(ReadKey(), 27);
    EXPECT_TRUE(machine().keyboard.empty());
}

TEST_F(KeyboardTest, ReadKeyWithoutAKeyInTheScriptFailsInsteadOfHanging) {
    EXPECT_THROW(ReadKey(), pc::ScriptExhausted);
}

TEST_F(KeyboardTest, InKeyGivesKeyStringsAndEmptyWhenNothingCame) {
    machine().PushKey(keys::Char('a'));
    EXPECT_EQ(InKey(), "a");
    EXPECT_EQ(host().Waits(), 0) << "a waiting key is taken without idling";

    // The first call spends its wait on the idle step and returns empty; the second waits again
    // and gets the key.
    host().Idle(0.01).Key(keys::F(10));
    EXPECT_EQ(InKey(), "");
    // F10 is a NUL followed by its scan code 68, the letter D. The explicit length keeps the NUL
    // from ending the string.
    EXPECT_EQ(InKey(), std::string("\0D", 2));
    EXPECT_EQ(host().Waits(), 2);
}

// A paste goes only into a text field: every other reader drops it whole with one refusal
// and goes on with the keys typed after it.
const std::vector<std::string> kOneRefusal{"L16O3EC"};

TEST_F(KeyboardTest, InKeyDropsAPasteWithOneRefusal) {
    host().Paste("s\rabc").Key(keys::Char('e'));
    std::string key;
    while (key.empty()) key = InKey();
    EXPECT_EQ(key, "e");
    EXPECT_EQ(host().Tunes(), kOneRefusal);
}

TEST_F(KeyboardTest, ReadKeyWaitsOnPastAPaste) {
    host().Paste("yes").Key(keys::Esc);
    EXPECT_EQ(ReadKey(), 27);
    EXPECT_EQ(host().Tunes(), kOneRefusal);
}

TEST_F(KeyboardTest, APasteIsNoKeyTypedAhead) {
    machine().PushKey(keys::Pasted('q'));
    machine().PushKey(keys::Pasted('q'));
    EXPECT_EQ(TypedAheadKey(), "");
    EXPECT_TRUE(machine().keyboard.empty());
    EXPECT_EQ(host().Tunes(), kOneRefusal);
}

TEST_F(KeyboardTest, APasteDoesNotEndAPause) {
    host().Paste("ok");
    const double start = Timer();
    Pause(1);
    EXPECT_GE(Timer() - start, 1.0);
    EXPECT_EQ(host().Tunes(), kOneRefusal);
}

TEST_F(KeyboardTest, AFieldGetsAPasteFlagged) {
    host().Paste("ab").Key(keys::Enter);
    std::vector<std::pair<std::string, bool>> read;
    for (int i = 0; i < 3;) {
        // Starts as true so that the false expected for Enter has to be set by InFieldKey.
        bool pasted = true;
        const std::string key = InFieldKey(pasted);
        if (key.empty()) continue;
        read.emplace_back(key, pasted);
        ++i;
    }
    EXPECT_EQ(read,
              (std::vector<std::pair<std::string, bool>>{{"a", true}, {"b", true}, {"\r", false}}));
    EXPECT_TRUE(host().Tunes().empty());
}

TEST_F(KeyboardTest, NumLockSwitchesOnlyItsBit) {
    pc::BiosDataArea& bios = machine().bios;
    // The flags start with bit 0x20 clear and others set. Switching on twice must leave 0x63, so
    // it sets the bit and does not toggle it; switching off returns to 0x43.
    bios.Poke(pc::BiosDataArea::kKeyboardFlags, 0x43);
    NumLockOn();
    EXPECT_EQ(bios.Peek(pc::BiosDataArea::kKeyboardFlags), 0x63);
    NumLockOn();
    EXPECT_EQ(bios.Peek(pc::BiosDataArea::kKeyboardFlags), 0x63);
    NumLockOff();
    EXPECT_EQ(bios.Peek(pc::BiosDataArea::kKeyboardFlags), 0x43);
}

}  // namespace
}  // namespace qw::test
