// The keyboard buffer and the mouse driver as the modules see them.
#include "console/keyboard_mouse.hpp"

#include <algorithm>
#include <utility>

#include "console/internal/cells.hpp"
#include "console/speaker.hpp"

namespace qw {

namespace {

// Turns the machine's queued keystrokes into key codes or key strings, and passes mouse requests
// to its driver. InFieldKey takes pasted characters as they come; the other readers go through
// TakeTypedKey, which drops a paste at the front of the queue. MouseReset records for the run
// whether a mouse is there, and the routines that read or change the driver's state test that
// record first, so it has to run before them.
constexpr std::uint8_t kNumLockBit = 0x20;

pc::Machine& TheMachine() {
    return pc::TheMachine();
}

bool Present() {
    return console::Run().mousePresent;
}

// The next key pressed, without idling. A paste before it goes to no field here.
std::optional<pc::Keystroke> TakeTypedKey() {
    const std::deque<pc::Keystroke>& keyboard = TheMachine().keyboard;
    // One pasted key at the front means the whole paste is dropped before taking a key, so what
    // comes back is the first key typed after it, or nothing.
    if (!keyboard.empty() && keyboard.front().pasted) RefusePaste();
    return TheMachine().TakeKey();
}

int KeyCodeOf(pc::Keystroke key) {
    // A key without a character is told apart by its sign: scan code 72 gives -72.
    return key.ch != 0 ? key.ch : -key.scan;
}

std::string KeyStringOf(pc::Keystroke key) {
    if (key.ch != 0) return std::string(1, static_cast<char>(key.ch));
    // Built from a list of characters so that the leading NUL counts: the string has length 2 and
    // cannot be mistaken for the empty "no key" answer.
    return std::string{'\0', static_cast<char>(key.scan)};
}

void SetNumLock(bool on) {
    pc::BiosDataArea& bios = TheMachine().bios;
    const std::uint8_t flags = bios.Peek(pc::BiosDataArea::kKeyboardFlags);
    // The other flags share this byte, so it is read first and written back with one bit changed.
    bios.Poke(pc::BiosDataArea::kKeyboardFlags,
              static_cast<std::uint8_t>(on ? flags | kNumLockBit : flags & ~kNumLockBit));
}

// Driver units per cell across: 8 in 80 columns, 16 in 40.
int CellWidth() {
    return TheMachine().video.columns == pc::kColumns ? 8 : 16;
}

}  // namespace

// ---- keyboard ----------------------------------------------------------------------------

int ReadKey() {
    pc::Machine& machine = TheMachine();
    machine.keyboard.clear();  // type-ahead never answers a prompt
    for (;;) {
        if (const std::optional<pc::Keystroke> key = TakeTypedKey()) return KeyCodeOf(*key);
        machine.Idle();
    }
}

std::string InKey() {
    pc::Machine& machine = TheMachine();
    // Idles at most once, and not at all when a key is waiting, so a caller's polling loop neither
    // blocks here nor spins without rest.
    if (machine.keyboard.empty()) machine.Idle();
    const std::optional<pc::Keystroke> key = TakeTypedKey();
    return key ? KeyStringOf(*key) : std::string();
}

std::string InFieldKey(bool& pasted) {
    pc::Machine& machine = TheMachine();
    if (machine.keyboard.empty()) machine.Idle();
    const std::optional<pc::Keystroke> key = machine.TakeKey();
    // Also cleared when no key came, so a true left from an earlier call does not linger.
    pasted = key && key->pasted;
    return key ? KeyStringOf(*key) : std::string();
}

// For "is a key already there?" tests that must not wait: a key that arrives during an idle
// wait would count as typed ahead.
std::string TypedAheadKey() {
    const std::optional<pc::Keystroke> key = TakeTypedKey();
    return key ? KeyStringOf(*key) : std::string();
}

void RefusePaste() {
    std::deque<pc::Keystroke>& keyboard = TheMachine().keyboard;
    while (!keyboard.empty() && keyboard.front().pasted) keyboard.pop_front();
    // Sounds once however many characters were dropped; keys typed after the paste stay in the
    // queue.
    PlayTune(kRefusalTune);
}

void NumLockOn() {
    SetNumLock(true);
}

void NumLockOff() {
    SetNumLock(false);
}

// ---- mouse -------------------------------------------------------------------------------

void MouseReset(int& present) {
    pc::Machine& machine = TheMachine();
    console::RunState& run = console::Run();
    run.mousePresent = machine.mouse.installed;
    present = run.mousePresent ? -1 : 0;
    if (!run.mousePresent) return;
    machine.mouse.cellHeight = MouseCellHeight();
    machine.mouse.Reset(machine.video.rows, machine.video.columns);
}

bool MousePresent() {
    return Present();
}

void MouseShow() {
    if (Present()) TheMachine().mouse.Show();
}

void MouseHide() {
    if (Present()) TheMachine().mouse.Hide();
}

void MouseState(int& x, int& y, int& buttons) {
    // Cleared before the presence test, so without a mouse the caller reads zeros and not its old
    // values.
    x = y = buttons = 0;
    if (!Present()) return;
    const pc::MouseDriver& mouse = TheMachine().mouse;
    x = mouse.x;
    y = mouse.y;
    buttons = mouse.buttons;
}

int MouseWheel() {
    if (!Present()) return 0;
    return std::exchange(TheMachine().mouse.wheel, 0);
}

void MousePresses(int button, int& status, int& count, int& x, int& y) {
    status = count = x = y = 0;
    if (!Present()) return;
    pc::MouseDriver& mouse = TheMachine().mouse;
    status = mouse.buttons;
    // An unknown button number still gets the current button status, with count and position left
    // at 0.
    if (button < 1 || button > 3) return;
    pc::MouseDriver::PressRecord& record = mouse.presses[static_cast<std::size_t>(button - 1)];
    count = record.count;
    x = record.x;
    y = record.y;
    // Reading uses up the presses, so each is reported once; the recorded position stays.
    record.count = 0;
}

void MouseSetPosition(int x, int y) {
    if (Present()) TheMachine().mouse.SetPosition(x, y);
}

void MouseWindow(int top, int left, int bottom, int right) {
    if (!Present()) return;
    pc::MouseDriver& mouse = TheMachine().mouse;
    const int w = CellWidth();
    const int h = MouseCellHeight();
    // The driver orders each pair of limits itself and keeps the pointer inside them.
    mouse.minX = std::min(left - 1, right - 1) * w;
    // Cells count from 1 and driver units from 0: in 80 columns, column 80 gives 79 * 8 = 632, the
    // left edge of the last cell.
    mouse.maxX = std::max(left - 1, right - 1) * w;
    mouse.minY = std::min(top - 1, bottom - 1) * h;
    mouse.maxY = std::max(top - 1, bottom - 1) * h;
    mouse.SetPosition(mouse.x, mouse.y);
}

void MouseSetPointerColours(int foreground, int background) {
    if (!Present()) return;
    // Both masks cover a whole cell, the character in the low byte and the attribute in the high
    // one. The character is kept, and attribute bits start out neither kept nor flipped.
    std::uint16_t keep = 0x00FF;
    std::uint16_t flip = 0x0000;
    if (foreground == -1) {
        keep |= 0x0F00;
    } else if (foreground == -2) {
        // Keeping and flipping the same three bits inverts the colour under the pointer, 7
        // becoming 0; the intensity bit is not kept.
        keep |= 0x0700;
        flip |= 0x0700;
    } else {
        flip |= static_cast<std::uint16_t>((foreground & 0xFF) << 8);
    }
    if (background == -1) {
        keep |= 0xF000;
    } else if (background == -2) {
        keep |= 0x7000;
        flip |= 0x7000;
    } else {
        // Only three bits of a background colour are used: 4 gives 0x4000.
        flip |= static_cast<std::uint16_t>((background & 7) << 12);
    }
    pc::MouseDriver& mouse = TheMachine().mouse;
    mouse.keepMask = keep;
    mouse.flipMask = flip;
}

int MouseStateSize() {
    return Present() ? pc::MouseDriver::kStateSize : 0;
}

int MouseSaveState(std::string& buffer) {
    if (!Present() || buffer.size() < static_cast<std::size_t>(MouseStateSize())) return -1;
    const std::string state = TheMachine().mouse.SaveState();
    // Overwrites the front of the buffer in place, so a longer buffer keeps its length and its
    // tail.
    std::copy(state.begin(), state.end(), buffer.begin());
    return 0;
}

int MouseRestoreState(const std::string& buffer) {
    if (!Present() || buffer.size() < static_cast<std::size_t>(MouseStateSize())) return -1;
    return TheMachine().mouse.RestoreState(buffer.substr(0, pc::MouseDriver::kStateSize)) ? 0 : -1;
}

int MouseCellHeight() {
    const pc::Machine& machine = TheMachine();
    const bool monochrome = machine.bios.MonochromeController();
    const int rows = machine.bios.Peek(pc::BiosDataArea::kRowsMinusOne) + 1;
    const bool tallScreen =
        !monochrome && pc::adapter::IsEgaOrVga(machine.adapterCode) && rows > 43;
    // Seven units need all the conditions at once: more than 43 rows, an EGA or VGA, no monochrome
    // controller, and a version of 1000 or more, since 999 / 100 is 9.
    return tallScreen && machine.dos.version / 100 >= 10 ? 7 : 8;
}

}  // namespace qw
