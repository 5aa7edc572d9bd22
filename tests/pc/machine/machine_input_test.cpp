// The one place input reaches the machine: whatever a host hands over, through Machine::Take.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine/display.hpp"
#include "pc/machine/keys.hpp"
#include "pc/machine/machine.hpp"
#include "tests/support/keystroke_printer.hpp"

namespace qw::pc {
namespace {

// A host that hands over one batch of events per wait and records what it is shown.
class BatchHost : public Host {
  public:
    std::vector<std::vector<InputEvent>> batches;
    std::vector<std::string> tunes;

    void Wait(const Frame&, double, InputSink& input, int) override {
        if (batches.empty()) return;
        for (const InputEvent& event : batches.front()) input.Take(event);
        batches.erase(batches.begin());
    }
    void Flush(const Frame&) override {}
    double SecondsSinceMidnight() override { return 0; }
    Date Today() override { return {}; }
    void Beep(const Frame&) override {}
    void PlayTune(const Frame&, const std::string& notation,
                  const std::vector<ToneStep>&) override {
        tunes.push_back(notation);
    }
};

class MachineInputTest : public ::testing::Test {
  protected:
    MachineInputTest() {
        auto owned = std::make_unique<BatchHost>();
        host = owned.get();
        machine = std::make_unique<Machine>(std::move(owned));
        machine->mouse.installed = true;
        machine->mouse.Reset(kRows, kColumns);
    }
    BatchHost* host;
    std::unique_ptr<Machine> machine;
};

TEST_F(MachineInputTest, KeysGoToTheBufferAndTheMouseToTheDriverInOrder) {
    host->batches = {{keys::Char('a'), MouseEvent{MouseEvent::Kind::Press, 1, 5, 10},
                      MouseEvent{MouseEvent::Kind::Move, 1, 6, 12},
                      MouseEvent{MouseEvent::Kind::Release, 1, 6, 12}, keys::Enter}};
    machine->Idle();
    ASSERT_EQ(machine->keyboard.size(), 2u);
    EXPECT_EQ(machine->keyboard[0], keys::Char('a'));
    EXPECT_EQ(machine->keyboard[1], keys::Enter);
    EXPECT_EQ(machine->mouse.presses[0].count, 1);
    EXPECT_EQ(machine->mouse.presses[0].x, 9 * 8);
    EXPECT_EQ(machine->mouse.presses[0].y, 4 * 8);
    EXPECT_EQ(machine->mouse.PointerRow(), 6);
    EXPECT_EQ(machine->mouse.PointerColumn(), 12);
    EXPECT_EQ(machine->mouse.buttons, 0);
    EXPECT_TRUE(host->tunes.empty());
}

TEST_F(MachineInputTest, WithoutADriverThePointerEventsAreDropped) {
    machine->mouse.installed = false;
    const int x = machine->mouse.x;
    host->batches = {{MouseEvent{MouseEvent::Kind::Press, 1, 1, 1}}};
    machine->Idle();
    EXPECT_EQ(machine->mouse.x, x);
    EXPECT_EQ(machine->mouse.presses[0].count, 0);
}

// Each refused key sounds, also when several came in one wait; the keys beside them are
// taken. (A paste reaches the machine as one refusal.)
TEST_F(MachineInputTest, EveryRefusalOfOneWaitSounds) {
    host->batches = {{keys::Pasted('a'), Refusal{}, Refusal{}}, {Refusal{}}, {keys::Esc}};
    machine->Idle();
    EXPECT_EQ(machine->keyboard.size(), 1u);
    EXPECT_EQ(host->tunes, (std::vector<std::string>{kRefusalTune, kRefusalTune}));
    machine->Idle();
    machine->Idle();
    EXPECT_EQ(host->tunes, std::vector<std::string>(3, kRefusalTune));
}

// A burst longer than the keyboard buffer sounds as many refusals as the buffer holds keys.
TEST_F(MachineInputTest, ALongBurstOfRefusalsSoundsAtMostABufferful) {
    host->batches = {std::vector<InputEvent>(kMostRefusalsPerWait + 5, Refusal{}), {Refusal{}}};
    machine->Idle();
    EXPECT_EQ(host->tunes.size(), static_cast<std::size_t>(kMostRefusalsPerWait));
    machine->Idle();
    EXPECT_EQ(host->tunes.size(), static_cast<std::size_t>(kMostRefusalsPerWait) + 1);
}

}  // namespace
}  // namespace qw::pc
