// The virtual PC's memory, BIOS data, mouse driver and keyboard, and the one machine.
#include "pc/machine/machine.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "pc/machine/display.hpp"

namespace qw::pc {

// ---- video memory ------------------------------------------------------------------------

namespace {
// Far enough below 0 that adding any cell distance keeps it outside the memory.
constexpr int kNowhere = std::numeric_limits<int>::min() / 2;
}  // namespace

std::uint8_t VideoMemory::Load(int offset) const {
    // An offset CellOffset could not place comes in as a large negative number and ends here as 0,
    // which is why CharAt passes its result on untested.
    if (offset < 0 || offset >= static_cast<int>(bytes.size())) return 0;
    return bytes[static_cast<std::size_t>(offset)];
}

void VideoMemory::Store(int offset, std::uint8_t value) {
    if (offset < 0 || offset >= static_cast<int>(bytes.size())) return;
    bytes[static_cast<std::size_t>(offset)] = value;
}

int VideoMemory::CellOffset(int page, int row, int column) const {
    if (page == -1) page = activePage;
    if (page < 0 || page >= kPageCount) return kNowhere;
    // Rows and columns come from 16-bit callers; 64-bit arithmetic keeps wild values from
    // wrapping back into the memory.
    const long long offset = static_cast<long long>(page) * kPageBytes +
                             (static_cast<long long>(row) - 1) * 2 * columns +
                             (static_cast<long long>(column) - 1) * 2;
    // Only the memory as a whole bounds the result, not the row or page: with 80 columns, page 1,
    // row 2, column 3 gives 4096 + 160 + 4 = 4260, while row 1, column 81 gives 160, the first
    // cell of row 2.
    if (offset < 0 || offset >= static_cast<long long>(bytes.size())) return kNowhere;
    return static_cast<int>(offset);
}

std::uint8_t VideoMemory::CharAt(int page, int row, int column) const {
    return Load(CellOffset(page, row, column));
}

std::uint8_t VideoMemory::AttrAt(int page, int row, int column) const {
    // The attribute is the byte after the character, so the offset is tested before 1 is added.
    const int offset = CellOffset(page, row, column);
    return offset < 0 ? 0 : Load(offset + 1);
}

// ---- BIOS data area ----------------------------------------------------------------------

std::uint8_t BiosDataArea::Peek(int linearAddress) const {
    // The array covers linear addresses 0x400 to 0x4FF; kPageSize, 0x44C, is index 0x4C.
    const int index = linearAddress - kBase;
    if (index < 0 || index >= static_cast<int>(bytes.size())) return 0;
    return bytes[static_cast<std::size_t>(index)];
}

void BiosDataArea::Poke(int linearAddress, std::uint8_t value) {
    const int index = linearAddress - kBase;
    if (index < 0 || index >= static_cast<int>(bytes.size())) return;
    bytes[static_cast<std::size_t>(index)] = value;
}

// ---- mouse driver ------------------------------------------------------------------------

void MouseDriver::Reset(int rows, int columns) {
    // 80 columns of 8 units and 40 columns of 16 both span 640 units, so maxX is 639 either way.
    // The held buttons and cellHeight are not reset; at 25 rows of height 8 the pointer starts at
    // x 320, y 96.
    const int cellWidth = columns == kColumns ? 8 : 16;
    visibility = -1;
    presses = {};
    wheel = 0;
    minX = 0;
    maxX = columns * cellWidth - 1;
    minY = 0;
    maxY = rows * cellHeight - 1;
    keepMask = 0x77FF;
    flipMask = 0x7700;
    // The centre of the screen, on a cell boundary as the driver reports it.
    x = (columns / 2) * cellWidth;
    y = (rows / 2) * cellHeight;
}

void MouseDriver::Show() {
    // Calls nest: after a reset and two calls of Hide the counter is -3 and takes three calls of
    // Show to reach 0. Further calls at 0 are not saved up against a later Hide.
    if (visibility < 0) ++visibility;
}

void MouseDriver::Hide() {
    // Bounded so that a runaway caller cannot wrap the counter round to visible.
    if (visibility > std::numeric_limits<int>::min() / 2) --visibility;
}

void MouseDriver::SetPosition(int newX, int newY) {
    // The limits are ordered first because std::clamp is undefined when its low bound exceeds its
    // high one, and RestoreState can load them in either order.
    x = std::clamp(newX, std::min(minX, maxX), std::max(minX, maxX));
    y = std::clamp(newY, std::min(minY, maxY), std::max(minY, maxY));
}

void MouseDriver::HostMoveToCell(int row, int column) {
    // Column 11 becomes x = 80, which PointerColumn turns back into 11. Going through SetPosition
    // holds the host's pointer within the program's limits too.
    SetPosition((column - 1) * 8, (row - 1) * cellHeight);
}

void MouseDriver::HostWheel(int notches) {
    constexpr int kMostNotches = 1000;  // a count no program lets pile up
    wheel = std::clamp(wheel + notches, -kMostNotches, kMostNotches);
}

void MouseDriver::HostButton(int button, bool down) {
    if (button < 1 || button > 3) return;
    const int bit = 1 << (button - 1);
    // A press counts only when the button was up, so a repeated down report adds nothing. The
    // record keeps the position of the latest press.
    if (down && (buttons & bit) == 0) {
        PressRecord& record = presses[static_cast<std::size_t>(button - 1)];
        ++record.count;
        record.x = x;
        record.y = y;
    }
    buttons = down ? (buttons | bit) : (buttons & ~bit);
}

namespace {

// The saved state is a fixed layout of 16-bit little-endian words after a tag, so that a
// buffer the program did not get from SaveState is refused.
constexpr char kStateTag[] = "QWMS";

// Keeps the low 16 bits, low byte first: 639 (0x027F) is stored as 7F 02 and -1 as FF FF.
void PutWord(std::string& out, int value) {
    const auto word = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<char>(word & 0xFF));
    out.push_back(static_cast<char>(word >> 8));
}

// The caller must make sure two bytes remain at `at`. The result is sign-extended, so a hidden
// pointer's visibility of -1 comes back as -1.
int GetWord(const std::string& in, std::size_t& at) {
    const auto low = static_cast<std::uint8_t>(in[at]);
    const auto high = static_cast<std::uint8_t>(in[at + 1]);
    at += 2;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

}  // namespace

std::string MouseDriver::SaveState() const {
    std::string out(kStateTag);
    // The order here is the format: RestoreState must read the same fields in the same sequence.
    for (int value : {x, y, visibility, minX, maxX, minY, maxY, cellHeight}) PutWord(out, value);
    PutWord(out, keepMask);
    PutWord(out, flipMask);
    for (const PressRecord& record : presses) {
        PutWord(out, record.count);
        PutWord(out, record.x);
        PutWord(out, record.y);
    }
    // The tag's 4 bytes and 19 words make 42; zeros fill the rest up to kStateSize.
    out.resize(kStateSize, '\0');
    return out;
}

bool MouseDriver::RestoreState(const std::string& state) {
    // Both checks come before any field is written, so a refused buffer leaves the driver as it
    // was. The size check also keeps every GetWord below in range.
    if (state.size() < static_cast<std::size_t>(kStateSize)) return false;
    if (state.compare(0, sizeof kStateTag - 1, kStateTag) != 0) return false;
    std::size_t at = sizeof kStateTag - 1;
    for (int* field : {&x, &y, &visibility, &minX, &maxX, &minY, &maxY, &cellHeight}) {
        *field = GetWord(state, at);
    }
    // The cast undoes GetWord's sign extension for masks with the top bit set.
    keepMask = static_cast<std::uint16_t>(GetWord(state, at));
    flipMask = static_cast<std::uint16_t>(GetWord(state, at));
    for (PressRecord& record : presses) {
        record.count = GetWord(state, at);
        record.x = GetWord(state, at);
        record.y = GetWord(state, at);
    }
    if (cellHeight <= 0) cellHeight = 8;  // never let a bad buffer make division by zero
    return true;
}

// ---- the machine -------------------------------------------------------------------------

Machine::Machine(std::unique_ptr<Host> host, std::unique_ptr<PrinterPort> printer)
    : host_(std::move(host)), printer_(std::move(printer)) {
    static std::uint64_t lastSerial = 0;
    // Numbering starts at 1, so no machine has serial 0.
    serial_ = ++lastSerial;
    SetMonochromeController(false);
    bios.Poke(BiosDataArea::kRowsMinusOne, kRows - 1);
    // The page size is a little-endian word: 4096 is stored as 0x00, then 0x10.
    bios.Poke(BiosDataArea::kPageSize, kPageBytes & 0xFF);
    bios.Poke(BiosDataArea::kPageSize + 1, kPageBytes >> 8);
}

void Machine::SetMonochromeController(bool monochrome) {
    bios.Poke(BiosDataArea::kCrtPort,
              monochrome ? BiosDataArea::kMonochromePort : BiosDataArea::kColourPort);
    // With this high byte the port reads 0x3B4 or 0x3D4. The video mode is set along with it so
    // the two agree.
    bios.Poke(BiosDataArea::kCrtPort + 1, 0x03);
    video.mode = monochrome ? 7 : 3;
}

bool Machine::KeyWaiting() {
    // This can still return false: the wait may end on a clock tick or on mouse input.
    if (keyboard.empty()) Idle();
    return !keyboard.empty();
}

std::optional<Keystroke> Machine::TakeKey() {
    if (keyboard.empty()) return std::nullopt;
    const Keystroke key = keyboard.front();
    keyboard.pop_front();
    return key;
}

void Machine::PushKey(Keystroke key) {
    keyboard.push_back(key);
}

double Machine::ReadClock() {
    timedPending_ = true;
    return host_->SecondsSinceMidnight();
}

Date Machine::ReadDate() {
    return host_->Today();
}

void Machine::Idle() {
    const double timeout = timedPending_ ? kTick : -1.0;
    // Cleared before waiting, so one clock read bounds one wait; a polling program sets it again
    // with its next read.
    timedPending_ = false;
    Wait(timeout, -1);
}

void Machine::IdleFor(double seconds) {
    timedPending_ = false;  // the caller's own clock reads are what bound this wait
    // A negative time would mean no limit to the host, so it becomes 0.
    Wait(seconds > 0 ? seconds : 0, -1);
}

void Machine::IdleWatching(int fd, double seconds) {
    Wait(seconds, fd);
}

void Machine::Wait(double timeoutSeconds, int wakeFd) {
    refusals_ = 0;
    // The host calls back into Take during this call, filling the keyboard queue and counting
    // refusals. The frame is composed beforehand, so it doesn't show what that input changes.
    host_->Wait(DisplayBuffer::Compose(*this), timeoutSeconds, *this, wakeFd);
    // Once for each refused key, however many came in one read (a paste is one refusal).
    const int sounded = std::min(refusals_, kMostRefusalsPerWait);
    refusals_ = 0;
    // Each refusal tune lasts 0.25 seconds: two sixteenths at tempo 120, (4 / 16) * (60 / 120) =
    // 0.125 each.
    for (int i = 0; i < sounded; ++i) PlayTune(kRefusalTune);
}

void Machine::Flush() {
    host_->Flush(DisplayBuffer::Compose(*this));
}

void Machine::Beep() {
    host_->Beep(DisplayBuffer::Compose(*this));
}

void Machine::PlayTune(const std::string& notation) {
    host_->PlayTune(DisplayBuffer::Compose(*this), notation, ParseTune(notation));
}

PrinterPort& Machine::Printer() {
    if (!printer_) throw std::logic_error("the machine was built without a printer");
    return *printer_;
}

void Machine::Take(const InputEvent& event) {
    if (const auto* key = std::get_if<Keystroke>(&event)) {
        PushKey(*key);
    } else if (const auto* pointer = std::get_if<MouseEvent>(&event)) {
        if (!mouse.installed) return;  // no driver: nothing moves
        // The move comes first because HostButton records the current position with a press.
        mouse.HostMoveToCell(pointer->row, pointer->column);
        if (pointer->kind == MouseEvent::Kind::Wheel)
            mouse.HostWheel(pointer->notches);
        else if (pointer->kind != MouseEvent::Kind::Move)
            mouse.HostButton(pointer->button, pointer->kind == MouseEvent::Kind::Press);
    } else {
        ++refusals_;
    }
}

namespace {
std::unique_ptr<Machine>& Installed() {
    // Created on first use, so it doesn't depend on the order in which static objects are
    // initialised.
    static std::unique_ptr<Machine> machine;
    return machine;
}
}  // namespace

Machine& TheMachine() {
    if (!Installed()) throw std::logic_error("no machine installed");
    return *Installed();
}

void InstallMachine(std::unique_ptr<Machine> machine) {
    // The previous machine is destroyed here, so references obtained earlier from TheMachine are
    // no longer valid. Installing null makes TheMachine throw again.
    Installed() = std::move(machine);
}

}  // namespace qw::pc
