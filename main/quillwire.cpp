#include "main/quillwire.hpp"

#include <new>

#include "console/dos_services.hpp"
#include "console/errors.hpp"
#include "main/dialogue.hpp"
#include "main/environment.hpp"
#include "main/error_exit.hpp"
#include "main/main_screen.hpp"
#include "main/sending.hpp"
#include "main/state.hpp"
#include "main/user_list.hpp"

namespace qw {

namespace {

// From start-up to the end; every way out throws ProgramExit or a run-time error.
[[noreturn]] void RunStages(ProgramState& state) {
    StartUp(state);
    CheckEnvironment(state);
    Pause(1);
    SetUpMousePointer();
    Stage stage = Stage::ServerForm;
    for (;;) {
        switch (stage) {
            case Stage::ServerForm:
                stage = RunServerForm(state);
                break;
            case Stage::MessageForm:
                stage = RunMessageForm(state);
                break;
            case Stage::UserList:
                BindBlanks(state.messageText);
                FetchUserList(state);
                stage = Stage::Selection;
                break;
            case Stage::Selection:
                SendMessages(state, SelectRecipients(state));
        }
    }
}

// The report of a failure; a further failure while reporting or leaving ends at once.
int EndAfterFailure(ProgramState& state, int number) {
    if (state.leaving) return kExitFailed;
    try {
        HandleError(state, number);
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const RuntimeError&) {
    } catch (const std::bad_alloc&) {
    }
    return kExitFailed;
}

}  // namespace

int QuillwireMain(ExitReport& report) {
    ProgramState state;
    // Handed over however the run ends, a stop signal unwinding past here included.
    struct HandOver {
        ExitReport& to;
        ExitReport& from;
        ~HandOver() { to = std::move(from); }
        // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): its end is its use
    } handOver{report, state.report};
    // However the run ends, what its commands kept open ends with it.
    struct EndOfRun {
        const ProgramState& state;
        ~EndOfRun() { EndCommandsRun(state); }
        // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): its end is its use
    } endOfRun{state};
    try {
        RunStages(state);
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const RuntimeError& failure) {
        return EndAfterFailure(state, failure.number);
    } catch (const std::bad_alloc&) {
        return EndAfterFailure(state, err::OutOfMemory);
    }
}

int QuillwireMain() {
    ExitReport ignored;
    return QuillwireMain(ignored);
}

}  // namespace qw
