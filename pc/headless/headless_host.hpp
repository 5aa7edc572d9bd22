// The headless host: scripted keys and mouse actions, a virtual clock and date, and every
// cell, attribute, beep, tune and printed byte observable. For tests and benchmarks.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "pc/machine/display.hpp"
#include "pc/machine/machine.hpp"

namespace qw::pc {

// Thrown when the program waits for input that the script no longer has.
struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file-like printer that records what it is sent; its status can be set by the test.
class RecordingPrinter : public PrinterPort {
  public:
    std::uint8_t status = 0x90;  // ready: selected, not busy
    int faultNumber = 0;         // nonzero: Write fails with this error number
    std::string received;        // every byte sent, test characters included
    std::string tape;            // what Write delivered
    std::uint8_t Send(std::uint8_t byte) override;
    int Write(const std::string& bytes) override;
};

struct HeadlessOptions {
    int adapterCode = adapter::VgaColour;
    bool monochromeController = false;
    bool mouseInstalled = true;
    double startSeconds = 9 * 3600;  // time of day when the machine starts
    Date date{2000, 3, 15};
    std::map<std::string, std::string> environment{};
    std::string commandLine{};
};

class HeadlessHost : public Host {
  public:
    explicit HeadlessHost(const HeadlessOptions& options = {});

    // ---- the script, consumed one step per idle wait -----------------------------------
    HeadlessHost& Key(Keystroke key);
    HeadlessHost& Keys(const std::string& text);  // one Char key per byte
    HeadlessHost& TypeAhead(Keystroke key);       // already in the buffer at the next wait
    // Pasted text (code page 437 bytes): all of it arrives at one wait, as the terminal host
    // delivers a paste.
    HeadlessHost& Paste(const std::string& text);
    HeadlessHost& MoveTo(int row, int column);  // mouse, cells 1-based
    HeadlessHost& Press(int row, int column, int button = 1);
    HeadlessHost& Release(int row, int column, int button = 1);
    HeadlessHost& Click(int row, int column, int button = 1);  // press, then release
    HeadlessHost& Idle(double seconds);                        // time passes, no input
    HeadlessHost& Then(std::function<void(Machine&)> action);  // runs at that point
    bool ScriptDone() const;
    std::size_t StepsLeft() const;

    // ---- what the program did ---------------------------------------------------------
    int Char(int row, int column) const;  // active page, 1-based
    int Attr(int row, int column) const;
    std::string Text(int row, int column, int length) const;
    std::string Row(int row) const;  // the 80 characters of a row
    int CursorRow() const;           // 1-based
    int CursorColumn() const;
    bool CursorVisible() const;
    int Beeps() const { return beeps_; }
    const std::vector<std::string>& Tunes() const { return tunes_; }  // as notation
    // The printer InstallHeadless gave the machine, for the test to set up and read.
    RecordingPrinter& Printer();
    double Now() const { return now_; }
    int Waits() const { return waits_; }  // how often the machine idled
    int FlushCount() const { return flushes_; }
    // The frame last composed (at a wait or a flush) and the runs that changed in it.
    const Frame& LastFrame() const { return display_.Last(); }
    const std::vector<Damage>& LastDamage() const { return lastDamage_; }

    // The machine the inspection above reads and the script's own steps (Then) run on, and
    // its printer when it is a recording one; InstallHeadless sets them.
    void Attach(Machine& machine, RecordingPrinter* printer) {
        machine_ = &machine;
        printer_ = printer;
    }

    // ---- Host ---------------------------------------------------------------------------
    void Wait(const Frame& frame, double timeoutSeconds, InputSink& input,
              int wakeFd = -1) override;
    void Flush(const Frame& frame) override;
    double SecondsSinceMidnight() override { return now_; }
    Date Today() override { return date_; }
    void Beep(const Frame&) override { ++beeps_; }
    // Records the notation; the virtual clock moves on by the tune's length.
    void PlayTune(const Frame& frame, const std::string& notation,
                  const std::vector<ToneStep>& steps) override;

  private:
    struct Step {
        enum class Kind { Key, TypeAhead, Move, Press, Release, Idle, Then } kind;
        Keystroke key{};
        int row = 0, column = 0, button = 1;
        double seconds = 0;
        std::function<void(Machine&)> action{};
    };
    void Push(Step step);
    bool RunStep(InputSink& input);
    void Advance(double seconds);
    void Render(const Frame& frame);

    std::deque<Step> script_;
    Machine* machine_ = nullptr;
    RecordingPrinter* printer_ = nullptr;
    double now_;
    double emptyWaitSeconds_ = 0;  // virtual time waited with nothing left in the script
    Date date_;
    int beeps_ = 0;
    int waits_ = 0;
    int flushes_ = 0;
    std::vector<std::string> tunes_;
    DisplayBuffer display_;
    std::vector<Damage> lastDamage_;
};

// Installs a fresh machine on a headless host as the process's machine, with a recording
// printer on its port (or the printer given); returns the host.
HeadlessHost& InstallHeadless(const HeadlessOptions& options = {});
HeadlessHost& InstallHeadless(const HeadlessOptions& options, std::unique_ptr<PrinterPort> printer);

}  // namespace qw::pc
