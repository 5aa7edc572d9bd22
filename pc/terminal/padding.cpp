#define NCURSES_NOMACROS
#include "pc/terminal/internal/padding.hpp"

#include <curses.h>
#include <term.h>
#include <termios.h>

#include <algorithm>
#include <cctype>

namespace qw::pc {

namespace {

// No description waits longer than a second; beyond that a number is taken as a second.
constexpr long kLongestTenths = 10000;

struct Delay {
    long tenths = 0;  // of a millisecond
    bool mandatory = false;
    std::size_t length = 0;  // of the "$<...>" text; 0: not a delay
};

// A delay as terminfo writes it at `at`: "$<", a number with at most one decimal, then any
// of '*' and '/', then '>'. Anything else is text.
Delay ReadDelay(const std::string& text, std::size_t at) {
    Delay delay;
    if (text.compare(at, 2, "$<") != 0) return delay;
    std::size_t i = at + 2;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        delay.tenths = std::min(delay.tenths * 10 + 10 * (text[i++] - '0'), kLongestTenths);
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            delay.tenths += text[i++] - '0';
            digits = true;
        }
    }
    for (; i < text.size() && (text[i] == '*' || text[i] == '/'); ++i)
        if (text[i] == '/') delay.mandatory = true;
    if (!digits || i >= text.size() || text[i] != '>') return Delay{};
    delay.length = i + 1 - at;
    return delay;
}

void AppendDelay(std::string& out, long tenths, const PaddingRule& rule) {
    if (PausesByTime(rule)) {
        out += kPauseMark;
        out += std::to_string((tenths + 5) / 10);
        out += ';';
        return;
    }
    // A character is ten bits on the line (start, eight, stop), rounded to the nearest.
    const long count = (tenths * rule.baud + 50000) / 100000;
    out.append(static_cast<std::size_t>(count), rule.padChar);
}

int BaudOf(speed_t speed) {
    struct Known {
        speed_t code;
        int baud;
    };
    static constexpr Known kSpeeds[] = {
        {B50, 50},       {B75, 75},         {B110, 110},      {B134, 134},     {B150, 150},
        {B200, 200},     {B300, 300},       {B600, 600},      {B1200, 1200},   {B1800, 1800},
        {B2400, 2400},   {B4800, 4800},     {B9600, 9600},    {B19200, 19200}, {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
    for (const Known& known : kSpeeds)
        if (known.code == speed) return known.baud;
    return speed == B0 ? 0 : 230400;  // faster than any listed
}

}  // namespace

bool PausesByTime(const PaddingRule& rule) {
    return rule.noPadChar || rule.baud <= 0;
}

std::string ApplyPadding(const std::string& text, const PaddingRule& rule) {
    if (text.find("$<") == std::string::npos) return text;
    const bool plainDelays = !rule.xon && rule.paddingBaud > 0 && rule.baud >= rule.paddingBaud;
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Delay delay = ReadDelay(text, at);
        if (delay.length == 0) {
            out += text[at++];
            continue;
        }
        if (delay.mandatory || plainDelays) AppendDelay(out, delay.tenths, rule);
        at += delay.length;
    }
    return out;
}

PaddingRule DescribedPadding(int fd) {
    PaddingRule rule;
    rule.xon = tigetflag("xon") > 0;
    rule.paddingBaud = std::max(tigetnum("pb"), 0);
    rule.noPadChar = tigetflag("npc") > 0;
    const char* pad = tigetstr("pad");
    if (pad != nullptr && pad != reinterpret_cast<char*>(-1) && pad[0] != '\0')
        rule.padChar = pad[0];
    termios modes{};
    rule.baud = tcgetattr(fd, &modes) == 0 ? BaudOf(cfgetospeed(&modes)) : 0;
    return rule;
}

}  // namespace qw::pc
