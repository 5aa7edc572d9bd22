/*
 * Reads the loaded terminal description into a TerminalStrings. Strings sent as they stand get
 * their padding once, at load; those with parameters stay raw until WithParameters fills them in.
 * Both steps share loadedPadding, so LoadTerminalStrings has to run before WithParameters, and
 * setupterm before both.
 */
#define NCURSES_NOMACROS
#include "pc/terminal/internal/terminal_strings.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace qw::pc {

namespace {

// The delays of the loaded description: the parametrised strings keep theirs until filled.
PaddingRule loadedPadding;

std::string String(const char* name) {
    const char* value = tigetstr(name);
    // Null means the terminal lacks the capability, -1 that the name is no string capability; both
    // become an empty string.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
    return value;
}

// A string without parameters, its delays made at once.
std::string Padded(const char* name) {
    return ApplyPadding(String(name), loadedPadding);
}

int Number(const char* name) {
    int value = tigetnum(name);
    // tigetnum reports an absent or non-numeric capability as a negative number.
    return value < 0 ? 0 : value;
}

}  // namespace

TerminalStrings LoadTerminalStrings() {
    TerminalStrings s;
    // Has to come before the first Padded call, which reads it.
    loadedPadding = DescribedPadding(STDOUT_FILENO);
    s.padding = loadedPadding;
    s.cup = String("cup");
    s.home = Padded("home");
    s.cr = Padded("cr");
    s.cuf = String("cuf");
    s.cuf1 = Padded("cuf1");
    s.cub = String("cub");
    s.cub1 = Padded("cub1");
    s.cud = String("cud");
    s.cud1 = Padded("cud1");
    s.cuu = String("cuu");
    s.cuu1 = Padded("cuu1");
    s.hpa = String("hpa");
    s.vpa = String("vpa");
    s.sgr0 = Padded("sgr0");
    s.setaf = String("setaf");
    s.setab = String("setab");
    s.bold = Padded("bold");
    s.blink = Padded("blink");
    s.smul = Padded("smul");
    s.rev = Padded("rev");
    s.smacs = Padded("smacs");
    s.rmacs = Padded("rmacs");
    s.enacs = Padded("enacs");
    // Raw although it takes no parameters: it is a table of character pairs, not a sequence to
    // send.
    s.acsc = String("acsc");
    s.civis = Padded("civis");
    s.cnorm = Padded("cnorm");
    s.cvvis = Padded("cvvis");
    s.shapeSet = String("Ss");
    s.shapeReset = Padded("Se");
    s.clear = Padded("clear");
    s.smcup = Padded("smcup");
    s.rmcup = Padded("rmcup");
    s.bel = Padded("bel");
    s.el = Padded("el");
    s.ech = String("ech");
    s.csr = String("csr");
    s.ind = Padded("ind");
    s.ri = Padded("ri");
    s.indn = String("indn");
    s.rin = String("rin");
    s.il1 = Padded("il1");
    s.dl1 = Padded("dl1");
    s.il = String("il");
    s.dl = String("dl");
    s.smglr = String("smglr");
    s.mgc = Padded("mgc");
    s.colours = Number("colors");
    s.pairs = Number("pairs");
    // tigetflag gives -1 for a name that is no flag, so a plain truth test would be wrong.
    s.autoMargin = tigetflag("am") > 0;
    s.backColourErase = tigetflag("bce") > 0;
    return s;
}

std::string WithParameters(const std::string& capability, int first, int second) {
    if (capability.empty()) return "";
    // A capability with one parameter ignores the second value.
    const char* filled = tiparm(capability.c_str(), first, second);
    return filled ? ApplyPadding(filled, loadedPadding) : "";
}

}  // namespace qw::pc
