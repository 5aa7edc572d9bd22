/*
 * Reads what the current terminal can do from terminfo into one struct of strings, numbers and
 * flags. LoadTerminalStrings turns whatever is absent into an empty string, zero or false, and
 * WithParameters later fills in the numbers of a parameterised string, passing an empty one on as
 * empty. Curses must have loaded a terminal description before LoadTerminalStrings runs.
 */
#define NCURSES_NOMACROS
#include "platform/terminal/terminal_strings.hpp"

#include <curses.h>
#include <term.h>

namespace qw::pc {

namespace {

std::string String(const char* name) {
    const char* value = tigetstr(name);
    // tigetstr answers null for an absent capability and (char*)-1 for a name that is no string
    // capability; neither may reach std::string.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
    return value;
}

int Number(const char* name) {
    int value = tigetnum(name);
    return value < 0 ? 0 : value;
}

}  // namespace

TerminalStrings LoadTerminalStrings() {
    TerminalStrings s;
    s.cup = String("cup");
    s.home = String("home");
    s.cr = String("cr");
    s.cuf = String("cuf");
    s.cuf1 = String("cuf1");
    s.cub = String("cub");
    s.cub1 = String("cub1");
    s.cud = String("cud");
    s.cud1 = String("cud1");
    s.cuu = String("cuu");
    s.cuu1 = String("cuu1");
    s.sgr0 = String("sgr0");
    s.setaf = String("setaf");
    s.setab = String("setab");
    s.bold = String("bold");
    s.blink = String("blink");
    s.smul = String("smul");
    s.rev = String("rev");
    s.smacs = String("smacs");
    s.rmacs = String("rmacs");
    s.enacs = String("enacs");
    s.civis = String("civis");
    s.cnorm = String("cnorm");
    s.cvvis = String("cvvis");
    s.shapeSet = String("Ss");
    s.shapeReset = String("Se");
    s.clear = String("clear");
    s.smcup = String("smcup");
    s.rmcup = String("rmcup");
    s.bel = String("bel");
    s.el = String("el");
    s.ech = String("ech");
    s.colours = Number("colors");
    s.pairs = Number("pairs");
    // tigetflag gives -1 for a name that is no flag, which would count as true without the
    // comparison.
    s.autoMargin = tigetflag("am") > 0;
    s.backColourErase = tigetflag("bce") > 0;
    return s;
}

std::string WithParameters(const std::string& capability, int first, int second) {
    if (capability.empty()) return "";
    const char* filled = tiparm(capability.c_str(), first, second);
    return filled ? filled : "";
}

}  // namespace qw::pc
