/*
 * Drives a Machine through a scripted host and checks what comes back from it. A test queues steps
 * on the host, calls machine->Idle() to use them up, then reads the keyboard buffer, mouse, clock,
 * frames, tunes or printer tape. The fixture installs a host with default options before the test
 * body, so the script starts empty, and an Idle with nothing queued throws. Tests that need other
 * options install again before they queue steps.
 */
#include "pc/headless/headless_host.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "pc/machine/keys.hpp"
#include "tests/support/keystroke_printer.hpp"

namespace qw::pc {
namespace {

class HeadlessHostTest : public ::testing::Test {
  protected:
    void SetUp() override { Install({}); }
    // Both pointers are taken again here, so that after a second install the test works with the
    // host and machine of the latest one.
    void Install(const HeadlessOptions& options) {
        host = &InstallHeadless(options);
        machine = &TheMachine();
    }
    // Reading the clock just before waiting is what makes the wait a timed one: it then moves the
    // clock by a tick, where a plain Idle that delivers a key leaves the clock alone.
    void TimedWait() {
        machine->ReadClock();
        machine->Idle();
    }

    HeadlessHost* host = nullptr;
    Machine* machine = nullptr;
};

TEST_F(HeadlessHostTest, InstallingAppliesTheOptions) {
    Install({.adapterCode = 1,
             .monochromeController = true,
             .mouseInstalled = false,
             .environment = {{"S_SERVER", "ALPHA"}},
             .commandLine = "/B"});
    EXPECT_EQ(machine->adapterCode, 1);
    // Peek gives a single byte, so this is the low half of the controller's port: 0xB4 of 0x3B4
    // for monochrome, 0xD4 of 0x3D4 for colour.
    EXPECT_EQ(machine->bios.Peek(BiosDataArea::kCrtPort), 0xB4);
    EXPECT_EQ(machine->bios.Peek(BiosDataArea::kRowsMinusOne), 24);
    // The word is stored low byte first: 0x00 | 0x10 << 8 gives 4096.
    EXPECT_EQ(machine->bios.Peek(BiosDataArea::kPageSize) |
                  machine->bios.Peek(BiosDataArea::kPageSize + 1) << 8,
              4096);
    EXPECT_FALSE(machine->mouse.installed);
    EXPECT_EQ(machine->dos.environment.at("S_SERVER"), "ALPHA");
    EXPECT_EQ(machine->dos.commandLine, "/B");
    // A second install with defaults must carry nothing over from the first.
    Install({});
    EXPECT_EQ(machine->bios.Peek(BiosDataArea::kCrtPort), 0xD4);
    EXPECT_TRUE(machine->mouse.installed);
}

TEST_F(HeadlessHostTest, EachWaitDeliversOneKeyAndTypeAheadComesWithTheNextStep) {
    // TypeAhead takes no wait of its own. The first Idle brings Esc alone, the second brings 'a'
    // together with Enter, so three keys arrive in two waits.
    host->Key(keys::Esc).TypeAhead(keys::Char('a')).Key(keys::Enter);
    machine->Idle();
    ASSERT_EQ(machine->keyboard.size(), 1u);
    EXPECT_EQ(machine->keyboard.front(), keys::Esc);
    machine->Idle();
    ASSERT_EQ(machine->keyboard.size(), 3u);
    EXPECT_EQ(machine->keyboard[1], keys::Char('a'));
    EXPECT_EQ(machine->keyboard[2], keys::Enter);
    EXPECT_TRUE(host->ScriptDone());
    EXPECT_EQ(host->Waits(), 2);
}

TEST_F(HeadlessHostTest, KeysTypesOneCharacterPerByte) {
    host->Keys("Hi");
    EXPECT_EQ(host->StepsLeft(), 2u);
    machine->Idle();
    machine->Idle();
    ASSERT_EQ(machine->keyboard.size(), 2u);
    EXPECT_EQ(machine->keyboard[0].ch, 'H');
    EXPECT_EQ(machine->keyboard[0].scan, 35);
    EXPECT_EQ(machine->keyboard[1].ch, 'i');
}

TEST_F(HeadlessHostTest, AnIdleStepTakesOneTickPerWait) {
    host->Idle(1.0).Key(keys::Enter);
    const double start = host->Now();
    int waits = 0;
    while (machine->keyboard.empty()) {
        machine->Idle();
        ++waits;
    }
    EXPECT_EQ(waits, 19 + 1);  // ceil(1 / tick) ticks, then the key
    // The clock moves by whole ticks, so it ends a little past the second asked for; the twentieth
    // wait, which brings Enter, adds no time.
    EXPECT_NEAR(host->Now() - start, 19 * Machine::kTick, 1e-9);
}

TEST_F(HeadlessHostTest, TimedWaitsAlwaysMoveTheClockUntimedKeysDoNot) {
    host->Key(keys::Enter).Key(keys::Enter);
    const double start = host->Now();
    machine->Idle();
    EXPECT_EQ(host->Now(), start);
    TimedWait();
    EXPECT_NEAR(host->Now() - start, Machine::kTick, 1e-9);
}

TEST_F(HeadlessHostTest, ThenRunsItsActionAtThatPointAndMayAddSteps) {
    int ran = 0;
    host->Then([&](Machine& m) {
        ++ran;
        m.PushKey(keys::F(1));
        host->Key(keys::Esc);
    });
    machine->Idle();  // the action, then the step it added
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(machine->keyboard.size(), 2u);
    EXPECT_EQ(machine->keyboard[0], keys::F(1));
    EXPECT_EQ(machine->keyboard[1], keys::Esc);
}

TEST_F(HeadlessHostTest, MouseStepsMoveAndPressThePointer) {
    host->MoveTo(3, 4).Click(5, 6, 2);
    // Three waits cover the move and the click. The click's release is among them, since buttons
    // is back to 0, and button 2 is counted at index 1.
    for (int i = 0; i < 3; ++i) machine->Idle();
    EXPECT_EQ(machine->mouse.PointerRow(), 5);
    EXPECT_EQ(machine->mouse.PointerColumn(), 6);
    EXPECT_EQ(machine->mouse.presses[1].count, 1);
    EXPECT_EQ(machine->mouse.buttons, 0);
}

TEST_F(HeadlessHostTest, WaitingForInputTheScriptLacksThrows) {
    EXPECT_THROW(machine->Idle(), ScriptExhausted);
}

TEST_F(HeadlessHostTest, ATimedWaitOnAnEmptyScriptRunsOutAfterTenMinutes) {
    const double start = host->Now();
    EXPECT_THROW(while (true) TimedWait(), ScriptExhausted);
    // The clock restarts at midnight, so this difference holds only while the start lies more than
    // ten minutes before it.
    EXPECT_NEAR(host->Now() - start, 600, 1);
}

TEST_F(HeadlessHostTest, TheClockPassesMidnightIntoTheNextDay) {
    // The idle step rounds up to one tick, over 0.05 seconds, which carries the clock from 0.01
    // before midnight to about 0.045 after it. The year 2000 is a leap year, so the 29th follows.
    Install({.startSeconds = 86400 - 0.01, .date = {2000, 2, 28}});
    host->Idle(0.01);
    machine->Idle();
    EXPECT_LT(host->Now(), 1.0);
    EXPECT_EQ(host->Today().month, 2);
    EXPECT_EQ(host->Today().day, 29);
}

TEST_F(HeadlessHostTest, ATuneIsRecordedAndTakesItsTime) {
    const double start = host->Now();
    machine->PlayTune("L16O3EC");
    EXPECT_EQ(host->Tunes(), std::vector<std::string>{"L16O3EC"});
    // Two sixteenths at the default tempo last 0.125 seconds each.
    EXPECT_NEAR(host->Now() - start, 0.25, 1e-9);
}

TEST_F(HeadlessHostTest, AWaitOnADescriptorLeavesTheScriptAlone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    host->Key(keys::Enter);
    machine->IdleWatching(fds[0], 5.0);  // readable at once: no five-second wait
    EXPECT_EQ(host->StepsLeft(), 1u);
    EXPECT_TRUE(machine->keyboard.empty());
    close(fds[0]);
    close(fds[1]);
}

TEST_F(HeadlessHostTest, WaitsAndFlushesComposeTheFrameAndItsDamage) {
    machine->video.Store(machine->video.CellOffset(0, 2, 3), 'Q');
    machine->Flush();
    EXPECT_EQ(host->FlushCount(), 1);
    EXPECT_EQ(host->LastDamage().size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(host->LastFrame().At(2, 3).ch, 'Q');
    machine->video.Store(machine->video.CellOffset(0, 2, 3), 'R');
    // The queued key keeps Idle from throwing; the wait itself then composes the frame, and the
    // damage shrinks from all rows to the one cell that changed.
    host->Key(keys::Enter);
    machine->Idle();
    ASSERT_EQ(host->LastDamage().size(), 1u);
    EXPECT_EQ(host->LastDamage()[0].row, 2);
    EXPECT_EQ(host->LastDamage()[0].first, 3);
    EXPECT_EQ(host->LastDamage()[0].last, 3);
}

TEST_F(HeadlessHostTest, TheRecordingPrinterKeepsWhatItIsSent) {
    RecordingPrinter& printer = host->Printer();
    EXPECT_EQ(printer.Send(' '), 0x90);
    EXPECT_EQ(printer.Write("12.00\r\n"), 0);
    printer.faultNumber = 27;
    EXPECT_EQ(printer.Write("lost"), 27);
    EXPECT_EQ(printer.tape, "12.00\r\n");
    // The tape holds what was printed, while received also keeps the probing space and the text of
    // the write that failed.
    EXPECT_EQ(printer.received, " 12.00\r\nlost");
}

}  // namespace
}  // namespace qw::pc
