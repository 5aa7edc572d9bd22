// The virtual PC: one small model of each piece of the machine the program was written for.
// Console services (console/) are the only code that reaches it; hosts (terminal/, headless/)
// are shown the frames it composes and hand it input, which it applies itself.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine/adapter_codes.hpp"
#include "pc/machine/input.hpp"
#include "pc/machine/refusal_tune.hpp"

namespace qw::pc {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kPageBytes = 4096;
constexpr int kPageCount = 8;

struct Date {
    int year = 2000;
    int month = 1;
    int day = 1;
};

// One step of a tune: a tone (frequency 0 is a rest) on for onSeconds, then silence offSeconds.
struct ToneStep {
    double frequency = 0;
    double onSeconds = 0;
    double offSeconds = 0;
};

// Turns the music notation (L, O, A-G with # + -, N, P, tempo 120, notes sounding 7/8 of
// their length) into steps. Unknown characters are skipped; it never fails.
std::vector<ToneStep> ParseTune(const std::string& tune);

// The most refusals one wait sounds: as many keys as the PC's keyboard buffer holds. A
// burst beyond that (a long paste the terminal does not mark) is no typing, and a quarter
// of a second each would keep the program deaf to the keys after it.
constexpr int kMostRefusalsPerWait = 15;

// Text video memory: kPageCount pages of kPageBytes, cells of (character, attribute).
// Every access is bounds-checked: a store outside the model is dropped, a load gives 0.
struct VideoMemory {
    std::array<std::uint8_t, kPageBytes * kPageCount> bytes{};
    int mode = 3;  // 80 x 25 colour text; 7 for monochrome text
    int activePage = 0;
    int columns = kColumns;
    int rows = kRows;
    struct Cursor {
        int row = 0;  // 0-based, as the BIOS keeps it
        int column = 0;
    };
    std::array<Cursor, kPageCount> cursor{};
    int cursorStart = 6;  // first and last scan line of the cursor shape
    int cursorEnd = 7;
    bool cursorVisible = true;

    std::uint8_t Load(int offset) const;
    void Store(int offset, std::uint8_t value);
    // Offset of (row, column), both 1-based, on a page; -1 for the active page.
    int CellOffset(int page, int row, int column) const;
    std::uint8_t CharAt(int page, int row, int column) const;
    std::uint8_t AttrAt(int page, int row, int column) const;
};

// The bytes of the BIOS data area (segment 0040h) that the system reads.
struct BiosDataArea {
    static constexpr int kBase = 0x400;
    std::array<std::uint8_t, 256> bytes{};
    std::uint8_t Peek(int linearAddress) const;  // 0 outside the area
    void Poke(int linearAddress, std::uint8_t value);
    static constexpr int kKeyboardFlags = 0x417;  // bit 5: NumLock
    static constexpr int kPageSize = 0x44C;       // word
    static constexpr int kCrtPort = 0x463;        // the CRT controller's port, low byte
    static constexpr int kRowsMinusOne = 0x484;
    static constexpr std::uint8_t kMonochromePort = 0xB4;
    static constexpr std::uint8_t kColourPort = 0xD4;
    // The one test of the controller a program is shown on: its port is the monochrome one.
    bool MonochromeController() const { return Peek(kCrtPort) == kMonochromePort; }
};

// The mouse driver: position in driver units (8 x 8 per cell in 80 columns), buttons,
// press counts per button, limits, visibility counter and the text pointer's masks.
class MouseDriver {
  public:
    bool installed = false;  // the host has a mouse to offer
    // The host's screen draws a pointer of its own (a terminal's): the driver's text pointer
    // is then not drawn, so the user never sees two.
    bool hostDrawsPointer = false;
    int visibility = -1;  // visible only at 0; a reset hides the pointer
    int x = 0, y = 0;
    int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    struct PressRecord {
        int count = 0;
        int x = 0, y = 0;
    };
    std::array<PressRecord, 3> presses{};
    int minX = 0, maxX = 639, minY = 0, maxY = 199;
    std::uint16_t keepMask = 0x77FF;  // default pointer: invert the cell's colours
    std::uint16_t flipMask = 0x7700;
    int cellHeight = 8;  // driver units per row
    int wheel = 0;       // notches turned since the program last asked: down positive

    void Reset(int rows, int columns);
    void Show();
    void Hide();
    bool PointerVisible() const { return installed && visibility == 0; }
    void SetPosition(int newX, int newY);  // clamped to the limits
    // Host side: the pointer moved to a cell (1-based) or a button changed.
    void HostMoveToCell(int row, int column);
    void HostButton(int button, bool down);  // button 1 left, 2 right, 3 middle
    void HostWheel(int notches);
    int PointerRow() const { return y / cellHeight + 1; }
    int PointerColumn() const { return x / 8 + 1; }
    // The opaque state the driver can save and restore.
    static constexpr int kStateSize = 64;
    std::string SaveState() const;
    bool RestoreState(const std::string& state);
};

struct Frame;

// Thrown out of a host wait when the process was told to stop (SIGTERM, SIGHUP, SIGINT):
// the program then leaves by the ordinary way, which restores the terminal. Signal 0: the
// user left where the program could not show itself (a terminal too small).
struct StopRequested {
    int signal = 0;
};

// Output of the calculator's tape. Status in the BIOS printer-service form:
// bit 0 time-out, 3 I/O error, 4 selected, 5 out of paper, 6 acknowledge, 7 not busy.
class PrinterPort {
  public:
    virtual ~PrinterPort() = default;
    // Sends one byte and returns the status that follows it (BIOS print-character service).
    virtual std::uint8_t Send(std::uint8_t byte) = 0;
    // Sends bytes of the tape; on a fault returns the error number it maps to (0 = written).
    virtual int Write(const std::string& bytes) = 0;
};

// What a host provides: showing frames, waiting for input, time and sound. A host is shown
// frames and hands over input; it never sees the machine itself. The printer is no part of
// it: the machine is given its printer where it is built.
class Host {
  public:
    virtual ~Host() = default;
    // Show the frame (what changed since the last), then wait for input (timeout < 0: for
    // input alone) and hand what comes to `input`. With wakeFd >= 0 the wait also ends when
    // that descriptor is readable (a running program's output); the headless host then waits
    // on the descriptor in real time and leaves its script alone. The frame stays what the
    // screen shows for the whole wait. Throws StopRequested when the process has been asked
    // to stop.
    virtual void Wait(const Frame& frame, double timeoutSeconds, InputSink& input,
                      int wakeFd = -1) = 0;
    // Show the frame without waiting (before a long operation, at the end).
    virtual void Flush(const Frame& frame) = 0;
    virtual double SecondsSinceMidnight() = 0;
    virtual Date Today() = 0;
    // The sounds come with the frame the screen shows as they sound.
    virtual void Beep(const Frame& frame) = 0;
    // Returns once the whole tune has sounded. The notation is given for hosts that record it.
    virtual void PlayTune(const Frame& frame, const std::string& notation,
                          const std::vector<ToneStep>& steps) = 0;
};

// DOS: the process environment and command line, as the program sees them.
struct DosState {
    std::map<std::string, std::string> environment;
    std::string commandLine;  // the argument text after the program name
    int version = 330;        // major * 100 + minor
};

class Machine final : private InputSink {
  public:
    // A machine built without a printer has none on its port (a test's, say): using the
    // port then is a fault of the set-up.
    explicit Machine(std::unique_ptr<Host> host, std::unique_ptr<PrinterPort> printer = nullptr);
    Host& host() { return *host_; }
    PrinterPort& Printer();
    // Unique per machine in the process: state kept for "this run" (the detected adapter,
    // the mouse reset) starts afresh when a new machine is installed.
    std::uint64_t serial() const { return serial_; }

    VideoMemory video;
    BiosDataArea bios;
    MouseDriver mouse;
    DosState dos;
    int adapterCode = adapter::VgaColour;  // what the host reports for the display
    std::deque<Keystroke> keyboard;
    // The print column the printer's next character goes to, kept for the whole run as the
    // system's printer channel keeps it, whoever printed the line so far.
    int printColumn = 1;

    // Set up the BIOS data area for a colour or monochrome controller.
    void SetMonochromeController(bool monochrome);

    // Keyboard buffer. An empty poll idles the machine (the host renders and waits).
    bool KeyWaiting();
    std::optional<Keystroke> TakeKey();  // without idling
    void PushKey(Keystroke key);

    // The clock, read by the program: marks something timed as pending, so that the next
    // idle wait is bounded by a clock tick.
    double ReadClock();
    Date ReadDate();
    void MarkTimedPending() { timedPending_ = true; }
    // Let the host render and wait: for input alone, or one tick when something is timed.
    void Idle();
    // Let the host render and wait for input, at most `seconds`: for a wait whose end the
    // caller knows, so the process sleeps until then instead of waking every tick.
    void IdleFor(double seconds);
    // Let the host render and wait for input or for fd to be readable (a running program's
    // output), at most `seconds` (< 0: no limit).
    void IdleWatching(int fd, double seconds);
    static constexpr double kTick = 0.0549254;

    // Show what changed without waiting.
    void Flush();
    void Beep();
    void PlayTune(const std::string& notation);

    // Input a host found: applied here, and nowhere else.
    void Take(const InputEvent& event) override;

  private:
    void Wait(double timeoutSeconds, int wakeFd);

    std::unique_ptr<Host> host_;
    std::unique_ptr<PrinterPort> printer_;
    std::uint64_t serial_ = 0;
    bool timedPending_ = false;
    int refusals_ = 0;  // keys that came during this wait that no PC key gives
};

// The one machine of the process.
Machine& TheMachine();
void InstallMachine(std::unique_ptr<Machine> machine);

}  // namespace qw::pc
