#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "pc/terminal/internal/gpm_mouse.hpp"

namespace qw::pc {

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) != 0; });
}

// Only a numbered console: /dev/tty alone is the controlling terminal, /dev/ttyS0 a serial
// line, and gpm would hand either the mouse of whichever console is in front.
bool IsConsoleDevice(std::string_view tty) {
    for (std::string_view prefix : {"/dev/tty", "/dev/vc/"}) {
        if (tty.starts_with(prefix) && AllDigits(tty.substr(prefix.size()))) return true;
    }
    return false;
}

}  // namespace

bool IsLinuxConsole(std::string_view term, std::string_view ttyName) {
    return term.starts_with("linux") && IsConsoleDevice(ttyName);
}

bool OnLinuxConsole() {
    // The name first: finding the terminal's device costs system calls.
    const char* term = std::getenv("TERM");
    if (term == nullptr || !std::string_view(term).starts_with("linux")) return false;
    const char* tty = ttyname(STDIN_FILENO);
    return tty != nullptr && IsLinuxConsole(term, tty);
}

}  // namespace qw::pc
