/*
 * Drives a headless host with a random but seeded stream of keys, mouse events and pauses,
 * checking video memory between them. Each step checks what earlier events left behind, queues one
 * event, then queues itself again, so the script grows only as the host consumes it. After the
 * random steps come a limited number of keys meant to leave the program. The seed fixes the run,
 * so adding, removing or reordering random draws or key table entries changes what a given seed
 * replays.
 */
#include "tests/robustness/random_walk.hpp"

#include <sstream>

#include "pc/machine/keys.hpp"

namespace qw::test {

namespace keys = pc::keys;

namespace {

std::vector<pc::Keystroke> BuildKeyTable() {
    std::vector<pc::Keystroke> table = {
        keys::Esc,      keys::Backspace, keys::Tab,      keys::Enter,    keys::Space,
        keys::ShiftTab, keys::F11,       keys::F12,      keys::Home,     keys::Up,
        keys::PgUp,     keys::Left,      keys::Right,    keys::End,      keys::Down,
        keys::PgDn,     keys::Ins,       keys::Del,      keys::CtrlLeft, keys::CtrlRight,
        keys::CtrlEnd,  keys::CtrlPgDn,  keys::CtrlHome, keys::CtrlPgUp};
    for (int n = 1; n <= 10; ++n) {
        for (pc::Keystroke key : {keys::F(n), keys::ShiftF(n), keys::CtrlF(n), keys::AltF(n)}) {
            table.push_back(key);
        }
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        table.push_back(keys::Alt(letter));
        table.push_back(keys::Ctrl(letter));
    }
    // Starts above the space, which the list already holds. The counter is an int because a
    // std::uint8_t would wrap from 255 to 0 and never end the loop.
    for (int code = 33; code <= 255; ++code) {
        if (code != 0x7F) table.push_back(keys::Char(static_cast<std::uint8_t>(code)));
    }
    return table;
}

// The keys that move the dialogue on: answers to its questions, and text.
constexpr const char* kFlowCharacters = "AASSEEaseYN 0123456789.+-*/=hello";

}  // namespace

const std::vector<pc::Keystroke>& AllKeystrokes() {
    static const std::vector<pc::Keystroke> table = BuildKeyTable();
    return table;
}

RandomWalk::RandomWalk(pc::HeadlessHost& host, std::uint32_t seed, int steps)
    : host_(host), random_(seed), steps_(steps) {}

void RandomWalk::Begin() {
    // The callback keeps a bare this, so the walk must outlive the host's use of its script.
    host_.Then([this](pc::Machine&) { Step(); });
}

void RandomWalk::Step() {
    CheckVideoMemory();
    if (taken_ < steps_) {
        // Counted before the event is queued, so a fault found by the next check carries the
        // number of the event just before it.
        ++taken_;
        RandomEvent();
    } else if (++leavingSteps_ <= kLeavingLimit) {
        LeavingEvent();
    } else {
        return;  // gave up: the script runs dry and the program's next wait says so
    }
    host_.Then([this](pc::Machine&) { Step(); });
}

int RandomWalk::Cell(int limit) {
    // Mostly on the screen; now and then past its edge, as a larger terminal reports.
    std::uniform_int_distribution<int> cell(1, random_() % 16 == 0 ? limit + 8 : limit);
    // With a limit of 25, about one call in 16 draws from 1 to 33 instead.
    return cell(random_);
}

void RandomWalk::RandomEvent() {
    const auto& table = AllKeystrokes();
    const auto pick = [this](std::size_t size) { return random_() % size; };
    const auto roll = random_() % 100;
    // The bounds are cumulative: below 32 is 32 percent, 32 to 43 another 12, and so on to 100.
    if (roll < 32) {
        const std::string flow = kFlowCharacters;
        host_.Key(keys::Char(static_cast<std::uint8_t>(flow[pick(flow.size())])));
    } else if (roll < 44) {
        host_.Key(keys::Enter);
    } else if (roll < 45) {
        host_.Key(keys::Esc);
    } else if (roll < 55) {
        host_.Key(keys::F(static_cast<int>(pick(9)) + 1));  // F10 leaves: it comes with the rest
    } else if (roll < 72) {
        host_.Key(table[pick(table.size())]);
    } else if (roll < 76) {
        host_.TypeAhead(table[pick(table.size())]);
    } else if (roll < 96) {
        // Row and column are drawn in separate statements, since the order of evaluation of call
        // arguments is not fixed.
        const int row = Cell(pc::kRows);
        const int column = Cell(pc::kColumns);
        const int button = static_cast<int>(pick(3)) + 1;
        switch (pick(4)) {
            case 0:
                host_.MoveTo(row, column);
                break;
            case 1:
                host_.Press(row, column, button);
                break;
            case 2:
                host_.Release(row, column, button);
                break;
            default:
                host_.Click(row, column, button);
                break;
        }
    } else {
        // Pauses of 0.1 to 5.0 seconds.
        host_.Idle(0.1 * static_cast<double>(pick(50) + 1));
    }
}

void RandomWalk::LeavingEvent() {
    static const pc::Keystroke kWayOut[] = {keys::Esc, keys::F(10), keys::Esc, keys::Enter};
    // The counter is already 1 on the first call, so the keys go F10, Esc, Enter, Esc, then round
    // again.
    host_.Key(kWayOut[leavingSteps_ % 4]);
}

// Nothing but the 80 x 25 cells of the page shown may ever be written.
void RandomWalk::CheckVideoMemory() {
    // Keeps the first fault, the one nearest its cause.
    if (!fault_.empty()) return;
    const pc::VideoMemory& video = pc::TheMachine().video;
    const int screenStart = video.activePage * pc::kPageBytes;
    // Two bytes a cell: 4000 bytes, so offsets 0 to 3999 on page 0.
    const int screenEnd = screenStart + pc::kColumns * pc::kRows * 2;
    for (int offset = 0; offset < static_cast<int>(video.bytes.size()); ++offset) {
        if (offset >= screenStart && offset < screenEnd) continue;
        if (video.Load(offset) != 0) {
            std::ostringstream what;
            what << "video memory byte " << offset << " written outside the screen (page "
                 << video.activePage << ") by step " << taken_;
            fault_ = what.str();
            return;
        }
    }
}

}  // namespace qw::test
