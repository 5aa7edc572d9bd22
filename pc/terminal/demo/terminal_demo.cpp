// Shows what the terminal host does: colours, line drawing, the cursor, and the keys and
// mouse events it decodes. "q" quits; "i" switches the cursor between underline and block.
// Started with --crash-key, "!" makes the program crash (to see the terminal put back).
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/terminal/terminal_host.hpp"

namespace {

using qw::pc::Machine;

// Rows and columns count from 1, and a cell is two bytes, character then attribute. Nothing here
// wraps or clips, so the text has to fit its row.
void Put(Machine& m, int row, int column, const std::string& text, std::uint8_t attr) {
    for (char c : text) {
        int offset = m.video.CellOffset(-1, row, column++);
        // Where char is signed, a code page byte such as 0xC9 is negative; the cast brings it back
        // to 0 to 255.
        m.video.Store(offset, static_cast<std::uint8_t>(c));
        m.video.Store(offset + 1, attr);
    }
}

void Paint(Machine& m) {
    // Blanking comes first, as it would wipe whatever was put before it.
    for (int row = 1; row <= qw::pc::kRows; ++row) Put(m, row, 1, std::string(80, ' '), 0x07);
    Put(m, 1, 1, std::string(80, ' '), 0x1F);
    Put(m, 1, 2, "Quillwire terminal check", 0x1F);
    Put(m, 3, 2, "\xC9" + std::string(20, '\xCD') + "\xBB", 0x1E);
    Put(m, 4, 2, "\xBA Boxes \xB0\xB1\xB2\xDB \x01 \x82t\x82   \xBA", 0x1E);
    Put(m, 5, 2, "\xC8" + std::string(20, '\xCD') + "\xBC", 0x1E);
    for (int colour = 0; colour < 16; ++colour)
        Put(m, 7, 2 + 2 * colour, std::string(1, static_cast<char>('A' + colour)),
            static_cast<std::uint8_t>(colour));
    // Only eight backgrounds, because bit 7 of the attribute is blink: colour 7 gives 0x7F, while
    // 8 would give 0x8F, blinking on black.
    for (int colour = 0; colour < 8; ++colour)
        Put(m, 8, 2 + 2 * colour, "  ", static_cast<std::uint8_t>(colour << 4 | 0x0F));
    Put(m, 8, 20, "blink", 0x8C);
    Put(m, 25, 1, " q quits   i cursor shape ", 0x70);
}

void ShowKey(Machine& m, qw::pc::Keystroke key) {
    char text[40];
    // The trailing spaces overwrite what a longer earlier message left behind.
    std::snprintf(text, sizeof text, "Key: ch=%d scan=%d.         ", key.ch, key.scan);
    Put(m, 10, 2, text, 0x07);
}

void ShowMouse(Machine& m) {
    // At most 79 characters fit beside the NUL, so text put at column 2 ends by column 80.
    char text[80];
    std::snprintf(text, sizeof text, "Mouse: row=%d col=%d buttons=%d presses=%d %d %d.     ",
                  m.mouse.PointerRow(), m.mouse.PointerColumn(), m.mouse.buttons,
                  m.mouse.presses[0].count, m.mouse.presses[1].count, m.mouse.presses[2].count);
    Put(m, 11, 2, text, 0x07);
}

int Demo(bool crashKey) {
    Machine& m = qw::pc::TheMachine();
    m.mouse.Reset(qw::pc::kRows, qw::pc::kColumns);
    m.mouse.Show();
    Paint(m);
    m.video.cursor[0] = {9, 1};
    m.video.cursorVisible = true;
    Put(m, 10, 2, "Key: none", 0x07);
    for (;;) {
        bool waiting = m.KeyWaiting();
        ShowMouse(m);
        // The mouse line is redrawn on each pass, key or not. The loop has no sleep of its own.
        if (!waiting) continue;
        // Dereferenced without a check, relying on KeyWaiting having just reported a key.
        auto key = *m.TakeKey();
        ShowKey(m, key);
        if (key.ch == 'q') return 0;
        // A start line of 0 makes the block, 6 the underline; any other value goes to 0 first.
        if (key.ch == 'i') m.video.cursorStart = m.video.cursorStart == 0 ? 6 : 0;
        if (key.ch == '!' && crashKey) std::raise(SIGSEGV);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Only the first argument is looked at; without the option, "!" is just shown like other keys.
    bool crashKey = argc > 1 && std::strcmp(argv[1], "--crash-key") == 0;
    return qw::pc::RunOnTerminal(argc, argv, [crashKey] { return Demo(crashKey); });
}
