#define NCURSES_NOMACROS
#include "pc/terminal/internal/terminfo_keys.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "pc/machine/keys.hpp"

namespace qw::pc {

namespace {

// Only keys whose meaning does not depend on how many function keys the terminal has:
// kf13 and up are Shift-F1 on some terminals and Shift-F3 on others.
constexpr TerminfoKey kTerminfoKeys[] = {
    {"kf1", keys::F(1)},        {"kf2", keys::F(2)},       {"kf3", keys::F(3)},
    {"kf4", keys::F(4)},        {"kf5", keys::F(5)},       {"kf6", keys::F(6)},
    {"kf7", keys::F(7)},        {"kf8", keys::F(8)},       {"kf9", keys::F(9)},
    {"kf10", keys::F(10)},      {"kf11", keys::F11},       {"kf12", keys::F12},
    {"khome", keys::Home},      {"kend", keys::End},       {"kpp", keys::PgUp},
    {"knp", keys::PgDn},        {"kich1", keys::Ins},      {"kdch1", keys::Del},
    {"kcuu1", keys::Up},        {"kcud1", keys::Down},     {"kcub1", keys::Left},
    {"kcuf1", keys::Right},     {"kcbt", keys::ShiftTab},  {"kLFT5", keys::CtrlLeft},
    {"kRIT5", keys::CtrlRight}, {"kEND5", keys::CtrlEnd},  {"kNXT5", keys::CtrlPgDn},
    {"kHOM5", keys::CtrlHome},  {"kPRV5", keys::CtrlPgUp},
};

}  // namespace

std::span<const TerminfoKey> TerminfoKeys() {
    return kTerminfoKeys;
}

bool TerminalDescribed(std::string& error) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        error = "TERM is not set";
        return false;
    }
    int result = 0;
    if (setupterm(term, STDOUT_FILENO, &result) != OK) {
        error = result == -1 ? "no terminal descriptions (terminfo) found"
                             : std::string("unknown terminal type \"") + term + "\"";
        return false;
    }
    // A full screen needs a cursor that can be put anywhere: "dumb" and the like cannot.
    const char* address = tigetstr("cup");
    const bool addressable = address != nullptr && address != reinterpret_cast<char*>(-1);
    if (!addressable) {
        del_curterm(cur_term);
        error = std::string("terminal type \"") + term + "\" cannot move the cursor";
        return false;
    }
    return true;
}

void LoadTerminfoKeys(KeyDecoder& decoder) {
    for (const auto& [capability, key] : TerminfoKeys()) {
        const char* value = tigetstr(capability);
        if (value == nullptr || value == reinterpret_cast<char*>(-1)) continue;
        decoder.AddSequence(value, key);
    }
}

}  // namespace qw::pc
