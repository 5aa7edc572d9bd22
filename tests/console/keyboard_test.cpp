#include <gtest/gtest.h>

#include "console/keyboard_mouse.hpp"
#include "platform/keys.hpp"
#include "tests/support/headless_fixture.hpp"

namespace qw {
namespace {

namespace keys = pc::keys;

class KeyboardTest : public test::HeadlessTest {};

TEST_F(KeyboardTest, ReadKeyGivesTheCharacterOrMinusTheScanCode) {
    struct Case {
        pc::Keystroke key;
        int code;
    };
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

    host().Idle(0.01).Key(keys::F(10));
    EXPECT_EQ(InKey(), "");
    EXPECT_EQ(InKey(), std::string("\0D", 2));
    EXPECT_EQ(host().Waits(), 2);
}

TEST_F(KeyboardTest, NumLockSwitchesOnlyItsBit) {
    pc::BiosDataArea& bios = machine().bios;
    bios.Poke(pc::BiosDataArea::kKeyboardFlags, 0x43);
    NumLockOn();
    EXPECT_EQ(bios.Peek(pc::BiosDataArea::kKeyboardFlags), 0x63);
    NumLockOn();
    EXPECT_EQ(bios.Peek(pc::BiosDataArea::kKeyboardFlags), 0x63);
    NumLockOff();
    EXPECT_EQ(bios.Peek(pc::BiosDataArea::kKeyboardFlags), 0x43);
}

}  // namespace
}  // namespace qw
