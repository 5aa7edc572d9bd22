// The host that runs the virtual PC on a real terminal (ncursesw): it shows the frame, turns
// terminal input into keystrokes and mouse events, keeps time from the local clock, sounds
// the bell or the console's speaker, and gives the terminal back on every way out.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pc/machine/display.hpp"
#include "pc/machine/machine.hpp"
#include "pc/terminal/key_decoder.hpp"
#include "pc/terminal/row_map.hpp"

namespace qw::pc {

class ConsoleTones;
class GpmMouse;
class TerminalScreen;

// Told of every frame the terminal has been brought to: the PC's frame and the count of
// bytes written to the terminal by then.
using FrameObserver = std::function<void(const Frame& frame, std::size_t bytesWritten)>;

class TerminalHost : public Host {
  public:
    // Takes the terminal of standard input and output; null with a reason when it cannot.
    static std::unique_ptr<TerminalHost> Open(std::string& error);
    ~TerminalHost() override;

    // 7 (VGA colour) on a colour terminal; 1 (monochrome) without colours or with NO_COLOR.
    int AdapterCode() const;
    bool MouseAvailable() const;
    // A terminal draws its own pointer; the Linux console's gpm pointer is the program's.
    bool DrawsOwnPointer() const { return gpm_ == nullptr; }
    void ObserveFrames(FrameObserver observer) { observer_ = std::move(observer); }
    // Gives the terminal back for good. Also done by the destructor.
    void Close();

    void Wait(const Frame& frame, double timeoutSeconds, InputSink& input,
              int wakeFd = -1) override;
    void Flush(const Frame& frame) override;
    double SecondsSinceMidnight() override;
    Date Today() override;
    void Beep(const Frame& frame) override;
    void PlayTune(const Frame& frame, const std::string& notation,
                  const std::vector<ToneStep>& steps) override;

  private:
    TerminalHost(std::unique_ptr<TerminalScreen> screen, KeyDecoder decoder);
    void Show(const Frame& frame);
    void Render();
    void ActOnSignals(bool pipeReady = false);
    bool ReadInput(InputSink& input, double now);
    bool Deliver(InputSink& input, std::vector<InputEvent> events);
    void Repaint();
    static void LeaveOnAsked(const std::vector<InputEvent>& events);

    std::unique_ptr<TerminalScreen> screen_;
    std::unique_ptr<GpmMouse> gpm_;  // the mouse on a Linux console; null elsewhere
    KeyDecoder decoder_;
    DisplayBuffer display_;  // what the terminal shows: the frame through the row map
    RowMap rows_;
    std::unique_ptr<ConsoleTones> tones_;
    Frame shown_{};  // the frame last shown, to show again after a resize or a stop
    FrameObserver observer_;
    bool closed_ = false;
};

// Runs program on the terminal: refuses without one (a line on stderr, status 1), installs
// the process's machine on a terminal host with the DOS environment and command line taken
// from the process and the printer given (none: the program prints nothing), and gives the
// terminal back however program ends. A stop signal ends with status 128 + the signal's
// number. The observer, if any, is told of every frame shown.
int RunOnTerminal(int argc, char** argv, const std::function<int()>& program,
                  std::unique_ptr<PrinterPort> printer = nullptr, FrameObserver observer = {});

}  // namespace qw::pc
