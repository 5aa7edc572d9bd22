// The headless host: a script stands in for the user, a virtual clock for time.
#include "pc/headless/headless_host.hpp"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "pc/machine/keys.hpp"

namespace qw::pc {

namespace {

// Builder calls append steps to one queue; each Wait renders the frame, then runs steps from the
// front until one of them uses up the wait. Input goes to the sink passed to Wait, while the clock
// and date move on only through Advance, so no real time passes unless Wait is given a descriptor
// to poll. Char, Text and the cursor queries read the attached machine directly, not the last
// rendered frame. InstallHeadless has to attach the machine before any Then step runs.
constexpr double kSecondsPerDay = 86400.0;
// A program that keeps waiting this long on an exhausted script is stuck, not pausing.
constexpr double kEmptyScriptLimit = 600.0;

// 2000 is a leap year because 400 divides it; 1900 is not.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month is 1-based: February gives 29 for 2000 and 28 for 2001.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[(month - 1) % 12];
}

// The page is clamped so that an active page out of range cannot index past the cursor array. Row
// and column in the result are 0-based.
const VideoMemory::Cursor& ShownCursor(const Machine& machine) {
    const VideoMemory& video = machine.video;
    return video.cursor[static_cast<std::size_t>(std::clamp(video.activePage, 0, kPageCount - 1))];
}

// 31 December 1999 becomes day 32, so the day returns to 1, month 13 returns to 1 and the year
// becomes 2000.
Date NextDay(Date date) {
    if (++date.day > DaysInMonth(date.year, date.month)) {
        date.day = 1;
        if (++date.month > 12) {
            date.month = 1;
            ++date.year;
        }
    }
    return date;
}

}  // namespace

// ---- the recording printer -----------------------------------------------------------------

std::uint8_t RecordingPrinter::Send(std::uint8_t byte) {
    received.push_back(static_cast<char>(byte));
    return status;
}

int RecordingPrinter::Write(const std::string& bytes) {
    received += bytes;
    // A failing Write has already added its bytes to received but leaves tape alone, so a test can
    // tell what was attempted from what was delivered.
    if (faultNumber != 0) return faultNumber;
    tape += bytes;
    return 0;
}

// ---- the script ----------------------------------------------------------------------------

HeadlessHost::HeadlessHost(const HeadlessOptions& options)
    : now_(options.startSeconds), date_(options.date) {}

void HeadlessHost::Push(Step step) {
    script_.push_back(std::move(step));
}

HeadlessHost& HeadlessHost::Key(Keystroke key) {
    Push({.kind = Step::Kind::Key, .key = key});
    return *this;
}

HeadlessHost& HeadlessHost::Keys(const std::string& text) {
    // Each byte becomes a Key step and so takes a wait of its own. The cast keeps codes above 127
    // from turning negative.
    for (char c : text) Key(keys::Char(static_cast<std::uint8_t>(c)));
    return *this;
}

HeadlessHost& HeadlessHost::TypeAhead(Keystroke key) {
    Push({.kind = Step::Kind::TypeAhead, .key = key});
    return *this;
}

HeadlessHost& HeadlessHost::Paste(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Keystroke key = keys::Pasted(static_cast<std::uint8_t>(text[i]));
        // Only the last byte is a Key step, which ends the wait; those before it are TypeAhead
        // steps, which do not. "abc" thus reaches the sink within one wait, and empty text adds no
        // step.
        if (i + 1 < text.size()) {
            TypeAhead(key);
        } else {
            Key(key);
        }
    }
    return *this;
}

HeadlessHost& HeadlessHost::MoveTo(int row, int column) {
    Push({.kind = Step::Kind::Move, .row = row, .column = column});
    return *this;
}

HeadlessHost& HeadlessHost::Press(int row, int column, int button) {
    Push({.kind = Step::Kind::Press, .row = row, .column = column, .button = button});
    return *this;
}

HeadlessHost& HeadlessHost::Release(int row, int column, int button) {
    Push({.kind = Step::Kind::Release, .row = row, .column = column, .button = button});
    return *this;
}

HeadlessHost& HeadlessHost::Click(int row, int column, int button) {
    // These are two steps, so the program sees the press at one wait and the release at the next.
    return Press(row, column, button).Release(row, column, button);
}

HeadlessHost& HeadlessHost::Idle(double seconds) {
    Push({.kind = Step::Kind::Idle, .seconds = seconds});
    return *this;
}

HeadlessHost& HeadlessHost::Then(std::function<void(Machine&)> action) {
    Push({.kind = Step::Kind::Then, .action = std::move(action)});
    return *this;
}

bool HeadlessHost::ScriptDone() const {
    return script_.empty();
}

std::size_t HeadlessHost::StepsLeft() const {
    // A paste counts one step per byte; an Idle counts as one until its whole time has passed.
    return script_.size();
}

// ---- waiting ------------------------------------------------------------------------------

void HeadlessHost::Advance(double seconds) {
    // Written this way round, the test also turns away NaN, and the clock can never run backwards.
    if (!(seconds > 0)) return;
    now_ += seconds;
    // A loop, since one long advance may cross several midnights: 86390 plus 20 seconds gives 10
    // seconds on the next day.
    while (now_ >= kSecondsPerDay) {
        now_ -= kSecondsPerDay;
        date_ = NextDay(date_);
    }
}

// Runs the first step; true when it used up this wait.
bool HeadlessHost::RunStep(InputSink& input) {
    // This refers into the queue, so each case must finish with the step before popping it.
    Step& step = script_.front();
    switch (step.kind) {
        case Step::Kind::Idle:
            Advance(Machine::kTick);
            step.seconds -= Machine::kTick;
            // An Idle stays at the front, one tick per wait, until its time is used up: two and a
            // half ticks take three waits. The small tolerance absorbs rounding from the repeated
            // subtraction, which could otherwise cost an extra tick.
            if (step.seconds <= 1e-9) script_.pop_front();
            return true;
        case Step::Kind::Then: {
            // The action is moved out because popping destroys the step that holds it. Returning
            // false afterwards lets the same wait go on to the next step.
            auto action = std::move(step.action);
            script_.pop_front();  // first, so that the action may add steps of its own
            if (!machine_) throw std::logic_error("a scripted step needs an attached machine");
            if (action) action(*machine_);
            return false;
        }
        case Step::Kind::TypeAhead:
            input.Take(step.key);
            script_.pop_front();
            return false;
        case Step::Kind::Key:
            input.Take(step.key);
            break;
        case Step::Kind::Move:
            input.Take(MouseEvent{MouseEvent::Kind::Move, 0, step.row, step.column});
            break;
        case Step::Kind::Press:
            input.Take(MouseEvent{MouseEvent::Kind::Press, step.button, step.row, step.column});
            break;
        case Step::Kind::Release:
            input.Take(MouseEvent{MouseEvent::Kind::Release, step.button, step.row, step.column});
            break;
    }
    // Key and mouse steps arrive here, one to a wait, so the program can react to each before the
    // next comes.
    script_.pop_front();
    return true;
}

void HeadlessHost::Wait(const Frame& frame, double timeoutSeconds, InputSink& input, int wakeFd) {
    ++waits_;
    // Rendering comes before any step runs, so the recorded frame is the screen as it stood before
    // this wait's input.
    Render(frame);
    if (wakeFd >= 0) {
        // A running program's output: wait for it in real time, the script stays for later.
        const double seconds = timeoutSeconds < 0 ? 0.1 : timeoutSeconds;
        pollfd descriptor{wakeFd, POLLIN, 0};
        // This returns early once the descriptor has something to report. Neither the script nor
        // the virtual clock moves here, and a wait without a limit is held to a tenth of a second.
        poll(&descriptor, 1, static_cast<int>(std::lround(seconds * 1000)));
        return;
    }
    const bool timed = timeoutSeconds >= 0;
    const double before = now_;
    bool waitUsed = false;
    while (!script_.empty() && !waitUsed) waitUsed = RunStep(input);
    if (waitUsed) {
        // Any step that uses a wait restarts the count, so only an unbroken run of empty waits
        // reaches the limit.
        emptyWaitSeconds_ = 0;
    } else if (!timed) {
        // Nothing could ever end an untimed wait now. A script left with only Then steps gets here
        // too: they run, but none of them uses up the wait.
        throw ScriptExhausted("the program waits for input the script does not have");
    } else if ((emptyWaitSeconds_ += Machine::kTick) > kEmptyScriptLimit) {
        throw ScriptExhausted("the program kept waiting ten minutes after the script ended");
    }
    // A timed wait moves the clock by at least one tick, whatever timeout was asked for, or a
    // program watching the time would loop forever. If an Idle step has already advanced it, no
    // second tick is added.
    if (timed && now_ == before) Advance(Machine::kTick);
}

// ---- showing -----------------------------------------------------------------------------

void HeadlessHost::Render(const Frame& frame) {
    // Diff must come before Commit, which replaces the frame Diff compares with; the other way
    // round no damage would ever be found.
    lastDamage_ = display_.Diff(frame);
    display_.Commit(frame);
}

void HeadlessHost::Flush(const Frame& frame) {
    ++flushes_;
    Render(frame);
}

void HeadlessHost::PlayTune(const Frame&, const std::string& notation,
                            const std::vector<ToneStep>& steps) {
    tunes_.push_back(notation);
    double seconds = 0;
    for (const ToneStep& step : steps) seconds += step.onSeconds + step.offSeconds;
    Advance(seconds);
}

// ---- inspection --------------------------------------------------------------------------

RecordingPrinter& HeadlessHost::Printer() {
    // This is the case when InstallHeadless was given a printer by its caller, since it then
    // attaches none.
    if (!printer_) throw std::logic_error("the machine has no recording printer");
    return *printer_;
}

int HeadlessHost::Char(int row, int column) const {
    return machine_ ? machine_->video.CharAt(-1, row, column) : 0;
}

int HeadlessHost::Attr(int row, int column) const {
    return machine_ ? machine_->video.AttrAt(-1, row, column) : 0;
}

std::string HeadlessHost::Text(int row, int column, int length) const {
    std::string text;
    if (!machine_ || length <= 0) return text;
    const int start = machine_->video.CellOffset(-1, row, column);
    for (int i = 0; i < length; ++i) {
        // Characters and attributes alternate in memory, hence the step of two. A start outside
        // the screen yields zero bytes, so the result still has the requested length.
        text.push_back(static_cast<char>(start < 0 ? 0 : machine_->video.Load(start + 2 * i)));
    }
    return text;
}

std::string HeadlessHost::Row(int row) const {
    return Text(row, 1, kColumns);
}

int HeadlessHost::CursorRow() const {
    return machine_ ? ShownCursor(*machine_).row + 1 : 0;
}

int HeadlessHost::CursorColumn() const {
    return machine_ ? ShownCursor(*machine_).column + 1 : 0;
}

bool HeadlessHost::CursorVisible() const {
    return machine_ && machine_->video.cursorVisible;
}

// ---- installation ------------------------------------------------------------------------

HeadlessHost& InstallHeadless(const HeadlessOptions& options) {
    auto printer = std::make_unique<RecordingPrinter>();
    // Taken before the pointer is moved away; the printer itself stays at the same address.
    RecordingPrinter& recording = *printer;
    HeadlessHost& installed = InstallHeadless(options, std::move(printer));
    // Attaches again, because the call above attached the machine with no recording printer.
    installed.Attach(TheMachine(), &recording);
    return installed;
}

HeadlessHost& InstallHeadless(const HeadlessOptions& options,
                              std::unique_ptr<PrinterPort> printer) {
    auto host = std::make_unique<HeadlessHost>(options);
    HeadlessHost& installed = *host;
    auto machine = std::make_unique<Machine>(std::move(host), std::move(printer));
    machine->adapterCode = options.adapterCode;
    machine->SetMonochromeController(options.monochromeController);
    machine->bios.Poke(BiosDataArea::kRowsMinusOne, kRows - 1);
    // The page size is a 16-bit word stored low byte first: 4096 would be kept as 0, then 16.
    machine->bios.Poke(BiosDataArea::kPageSize, kPageBytes & 0xFF);
    machine->bios.Poke(BiosDataArea::kPageSize + 1, kPageBytes >> 8);
    machine->mouse.installed = options.mouseInstalled;
    machine->dos.environment = options.environment;
    machine->dos.commandLine = options.commandLine;
    // This must precede InstallMachine, which takes the machine and leaves the local pointer
    // empty.
    installed.Attach(*machine, nullptr);
    InstallMachine(std::move(machine));
    return installed;
}

}  // namespace qw::pc
