#include "main/dialogue.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "TEXTIN2/TEXTIN2.hpp"
#include "console/dos_services.hpp"
#include "console/screen.hpp"
#include "main/error_exit.hpp"
#include "main/hot_keys.hpp"
#include "main/main_screen.hpp"

namespace qw {

namespace {

constexpr int kServerFieldLength = 15;
constexpr int kMessageFieldMax = 45;

// The steps inside one form: the prompt, the input box, the check of the result.
enum class Step { Prompt, Box, Check };

bool IsHotKeyCode(int code) {
    return code >= hotkey::FirstScan;
}

// The unshifted function keys, and the one code past F10, bring the prompt back after the
// key has acted; their other forms go on as if the text were accepted.
constexpr int kLastPromptAgainCode = scan::F10 + 1;
bool BringsPromptBack(int code) {
    return code >= scan::F1 && code <= kLastPromptAgainCode;
}

// After a function key in the box: acts on it, then the prompt again or, for the
// Shift, Ctrl and Alt forms, on as if the text were accepted.
Step AfterFunctionKey(ProgramState& state) {
    state.answerCode = state.exitKey;
    HandleHotKey(state);
    return BringsPromptBack(state.answerCode) ? Step::Prompt : Step::Check;
}

// The Edit question: returns the answer after any hot key it carried has acted.
const std::string& AskQuestion(ProgramState& state, int row, std::string_view question) {
    Locate(row, 5);
    ConsolePrint(std::string(question));
    ConsoleNewLine();
    // The hidden cursor waits on the blank after the question, where the answer goes: the
    // place a screen reader reads.
    Locate(row, 5 + static_cast<int>(question.size()) - 1);
    GetAnswerKey(state);
    if (IsHotKeyCode(state.answerCode)) HandleHotKey(state);
    return state.answer;
}

// ---- server form ------------------------------------------------------------------------

void ShowServerPrompt(const ProgramState& state) {
    PrintColouredAt(5, 2, " What server to send message to (default = " + state.serverName + ") ? ",
                    attr::Info);
}

Step ServerInput(ProgramState& state) {
    Locate(8, 5);
    TEXTIN2(state.serverName, kServerFieldLength, 0, 1, state.exitKey, state.inputAttr);
    switch (state.exitKey) {
        case exitkey::Accept:
        case exitkey::Back: {
            const std::string& answer =
                AskQuestion(state, 10, " Do you wish to (E)dit or (A)ccept the server name? ");
            if (answer == "A") {
                DrawMainScreen(state);
                return Step::Check;
            }
            if (answer == "E") {
                DrawMainScreen(state);
                return Step::Prompt;
            }
            // Any other answer, also after a hot key, opens the box again without repeating the
            // prompt.
            return Step::Box;
        }
        case exitkey::Esc:
            ReturnToSystem(state);
        default:
            // Codes up to 58 that have no case of their own go straight to the check, without the
            // question.
            return IsHotKeyCode(state.exitKey) ? AfterFunctionKey(state) : Step::Check;
    }
}

bool ServerAccepted(ProgramState& state) {
    if (state.serverName.empty()) {
        ShowWarning(" Please enter a server name ... ");
        DrawMainScreen(state);
        return false;
    }
    DrawMainScreen(state);
    return true;
}

// ---- message form -----------------------------------------------------------------------

std::string WithBlankEachSide(std::string_view text) {
    std::string padded(1, ' ');
    padded += text;
    padded += ' ';
    return padded;
}

void ShowMessagePrompt() {
    std::string time(11, ' ');
    TimeString(time);
    PrintColouredAt(4, 65, WithBlankEachSide(time.substr(0, 5)), attr::Info);
    PrintColouredAt(2, 65, WithBlankEachSide(DateString()), attr::Info);
    PrintColouredAt(5, 2, " Enter the message you wish to send ", attr::Info);
    PrintColouredAt(7, 5, " ESC to abort; ENTER to submit message ", attr::Info);
}

// The box and its question; the message form has no step back into the box alone.
struct MessageOutcome {
    // Ignored when backToServer is set, which RunMessageForm tests first.
    Step next;
    bool backToServer = false;
};

MessageOutcome MessageInput(ProgramState& state) {
    Locate(10, 5);
    TEXTIN2(state.messageText, MessageFieldLength(state.userName), 0, 0, state.exitKey,
            state.inputAttr);
    switch (state.exitKey) {
        case exitkey::Accept:
        case exitkey::Back: {
            const std::string& answer =
                AskQuestion(state, 12, " Do you wish to (E)dit or (S)end the message? ");
            if (answer == "S") return {Step::Check};
            // Only E redraws the screen; any other answer but S goes back to the prompt over what
            // is already there.
            if (answer == "E") DrawMainScreen(state);
            return {Step::Prompt};
        }
        case exitkey::Esc:
            DrawMainScreen(state);
            return {Step::Prompt, true};
        default:
            return {IsHotKeyCode(state.exitKey) ? AfterFunctionKey(state) : Step::Check};
    }
}

bool MessageAccepted(ProgramState& state) {
    // Redrawn before the test, so the form is gone whether the text passes or the warning follows.
    DrawMainScreen(state);
    if (!state.messageText.empty()) return true;
    ShowWarning(" Must have at least one character in your message ... ");
    DrawMainScreen(state);
    return false;
}

}  // namespace

int MessageFieldLength(const std::string& userName) {
    // The user name takes its length from the field: 8 characters leave 37, and 45 or more leave 0
    // rather than a negative length.
    return std::max(0, kMessageFieldMax - static_cast<int>(userName.size()));
}

// The one stage returned is the message form, and only with a name that is not empty; a failed
// check starts again at the prompt.
Stage RunServerForm(ProgramState& state) {
    Step step = Step::Prompt;
    for (;;) {
        switch (step) {
            case Step::Prompt:
                ShowServerPrompt(state);
                step = Step::Box;
                break;
            case Step::Box:
                step = ServerInput(state);
                break;
            case Step::Check:
                if (ServerAccepted(state)) return Stage::MessageForm;
                step = Step::Prompt;
                break;
        }
    }
}

// Esc in the box returns to the server form without the check, so an empty message does not hold
// the user here; the user list is reached only with some text.
Stage RunMessageForm(ProgramState& state) {
    Step step = Step::Prompt;
    for (;;) {
        switch (step) {
            case Step::Prompt:
                ShowMessagePrompt();
                step = Step::Box;
                break;
            case Step::Box: {
                MessageOutcome outcome = MessageInput(state);
                if (outcome.backToServer) return Stage::ServerForm;
                step = outcome.next;
                break;
            }
            case Step::Check:
                if (MessageAccepted(state)) return Stage::UserList;
                step = Step::Prompt;
                break;
        }
    }
}

}  // namespace qw
