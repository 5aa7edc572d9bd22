/*
 * Turns a run-time error number into beeps, a message on the screen and lines for the exit report,
 * then ends the run by throwing ProgramExit. HandleError marks the state as failed, looks the
 * number up and goes on into ReturnToSystem, which an ordinary exit enters directly. The two share
 * the state: errorMessage decides which farewell is shown, and failed decides the exit status.
 */
#include "main/error_exit.hpp"

#include <array>
#include <string>
#include <utility>

#include "console/dos_services.hpp"
#include "console/errors.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "console/speaker.hpp"
#include "main/main_screen.hpp"

namespace qw {

namespace {

struct KnownErrorEntry {
    int number;
    ErrorReport report;
};

// The size must match the list: a spare element would be zeroed, and KnownError(0) would then find
// it. A blank at the end of a message reaches the screen, but AddNotice cuts it from the report.
constexpr std::array<KnownErrorEntry, 23> kKnownErrors = {{
    {5, {0, "Illegal function call"}},
    {6, {0, "Overflow ... "}},
    {7, {2, "Insufficient memory space"}},
    {9, {2, "Subscript out of range"}},
    {11, {2, "Division by zero"}},
    {13, {1, "Type mismatch"}},
    {14, {1, "Out of string space"}},
    {24, {0, "DOS reports a device timeout."}},
    {25, {1, "DOS reports a device fault."}},
    {52, {1, "A 'bad file name or number' fault has occured"}},
    {53, {0, "A 'file not found' fault has occured."}},
    {54, {0, "A 'bad file mode' fault has occured."}},
    {55, {0, "A 'file already open' error has occured."}},
    {56, {0, "DOS error - FIELD statement active"}},
    {57, {0, "DOS reports 'Device I/O error'"}},
    {58, {0, "DOS reports 'file already exists'"}},
    {59, {0, "DOS reports 'bad record length'"}},
    {61, {3, "DOS reports 'disk full' "}},
    {62, {0, "DOS reports 'input past end of file'"}},
    {63, {0, "DOS reports 'bad record number'"}},
    {64, {0, "The 'bad file name' error has occured"}},
    {75, {0, "Bad path"}},
    {76, {0, "Bad path"}},
}};

constexpr std::string_view kReturning = "Returning to system ...";
constexpr double kOrdinaryExitSeconds = 2;

void ShowGeneralReport(int number) {
    ClearConsole();
    PrintColouredAt(11, 5, "An untrapped error has occured. Please note the error", attr::Warning);
    PrintColouredAt(12, 5, "code, and report it to me. Hit any key to continue.", attr::Warning);
    PrintColouredAt(14, 5, "The error code is " + std::to_string(number), attr::Warning);
    ConsoleNewLine();
    Locate(11, 5);  // the hidden cursor at the report's start, for a screen reader
    ReadKey();
}

}  // namespace

std::optional<ErrorReport> KnownError(int number) {
    for (const auto& entry : kKnownErrors)
        if (entry.number == number) return entry.report;
    return std::nullopt;
}

void HandleError(ProgramState& state, int number) {
    state.leaving = true;
    state.failed = true;
    ClearMessageRows();
    const std::optional<ErrorReport> known = KnownError(number);
    if (known) {
        for (int i = 0; i < known->beeps; ++i) Beep();
        // Left for ReturnToSystem to show. An unknown number does not set it, because
        // ShowGeneralReport has its own screen and waits for its own key.
        state.errorMessage = known->message;
        state.report.AddNotice(known->message);
    } else {
        state.report.AddNotice("An untrapped error has occured. The error code is " +
                               std::to_string(number));
    }
    // The reasons follow the notice they explain, and the exchange empties the field so they
    // cannot be added twice. The report is complete before the first wait for a key, so it
    // survives if that wait is broken off by an exception.
    state.report.AddReasons(std::exchange(state.commandReasons, {}));
    if (!known) ShowGeneralReport(number);
    ReturnToSystem(state);
}

// Open files need no closing here: each is owned by the stage that opened it and closed
// as the failure or the exit unwinds past it.
void ReturnToSystem(ProgramState& state) {
    // From here on a run-time error makes EndAfterFailure return kExitFailed at once, without a
    // second report, even when the exit began as an ordinary one.
    state.leaving = true;
    ClearMessageRows();
    if (state.errorMessage.empty()) {
        PrintColouredAt(14, 5, kReturning, attr::Leaving);
        Pause(kOrdinaryExitSeconds);
    } else {
        PrintColouredAt(12, 5, state.errorMessage, attr::Warning);
        PrintColouredAt(14, 5, kReturning, attr::Leaving);
        PrintColouredAt(15, 5, "Hit any key to exit", attr::Warning);
        Locate(12, 5);  // the hidden cursor at the report's start, for a screen reader
        ReadKey();
    }
    ClearConsole();
    // An exception, so that the guards in QuillwireMain run on the way out: one ends the commands'
    // run, the other hands over the report.
    throw ProgramExit{state.failed ? kExitFailed : kExitDone};
}

}  // namespace qw
