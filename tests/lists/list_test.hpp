// A headless machine with a mouse, the colour scheme, and a list window driven one poll at a
// time or modally.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/colour_scheme.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "lists/VERTMENU.hpp"
#include "pc/machine/keys.hpp"
#include "tests/support/headless_fixture.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {

constexpr int kFrameAttr = 49;
constexpr int kTextAttr = 48;
constexpr int kBarAttr = 31;
constexpr int kScrollAttr = 19;
constexpr int kShadowAttr = 8;

constexpr int kUpArrowChar = 24;
constexpr int kDownArrowChar = 25;
constexpr int kTrackChar = 178;
constexpr int kThumbChar = 8;

inline const ColourScheme kScheme{7, kFrameAttr, kTextAttr, kBarAttr, 7};

// Items 1..n, "Item 001" and so on; element 0 unused.
inline std::vector<std::string> NumberedItems(int n) {
    std::vector<std::string> items(1);
    for (int i = 1; i <= n; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "Item %03d", i);
        items.emplace_back(text);
    }
    return items;
}

inline std::vector<std::string> ItemsOf(std::vector<std::string> texts) {
    texts.insert(texts.begin(), std::string());
    return texts;
}

// Every character and attribute of the active page, read from video memory.
struct Screen {
    std::vector<int> chars, attrs;
    static Screen Take(const pc::Machine& machine) {
        Screen screen;
        for (int row = 1; row <= pc::kRows; ++row) {
            for (int column = 1; column <= pc::kColumns; ++column) {
                screen.chars.push_back(machine.video.CharAt(-1, row, column));
                screen.attrs.push_back(machine.video.AttrAt(-1, row, column));
            }
        }
        return screen;
    }
};

// A cell that differs names its position and what was expected.
inline ::testing::AssertionResult SameScreen(const Screen& expected, const Screen& actual) {
    std::string report;
    int differing = 0;
    for (std::size_t i = 0; i < expected.chars.size(); ++i) {
        if (expected.chars[i] == actual.chars[i] && expected.attrs[i] == actual.attrs[i]) continue;
        if (++differing <= 5) {
            report += " (" + std::to_string(i / pc::kColumns + 1) + "," +
                      std::to_string(i % pc::kColumns + 1) + ")";
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " cells differ:" << report;
}

class ListTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        int present = 0;
        MouseReset(present);
        FillScreen();
    }
    void TearDown() override {
        int close = menumode::Close;
        VERTMENU(items, current, width, lastRow, key, close, kScheme);
    }

    // A patterned screen, so that a cell put back in the wrong place shows.
    void FillScreen() {
        pc::VideoMemory& video = machine().video;
        for (int row = 1; row <= pc::kRows; ++row) {
            for (int column = 1; column <= pc::kColumns; ++column) {
                const int n = (row - 1) * pc::kColumns + column - 1;
                const int offset = video.CellOffset(-1, row, column);
                video.Store(offset, static_cast<std::uint8_t>('!' + n % 90));
                video.Store(offset + 1, static_cast<std::uint8_t>(1 + n % 126));
            }
        }
    }

    // Opens the window with its top-left corner at (row, column) and polls once.
    void Open(int row, int column, int openMode = 1) {
        Locate(row, column);
        mode = openMode;
        Call();
    }
    void Call() { VERTMENU(items, current, width, lastRow, key, mode, kScheme); }
    void Poll(int times = 1) {
        for (int i = 0; i < times; ++i) Call();
    }
    // Runs the window modally from (row, column) until Enter or Esc.
    void RunModal(int row, int column) { Open(row, column, 0); }

    int CharAt(int row, int column) const { return machine().video.CharAt(-1, row, column); }
    int AttrAt(int row, int column) const { return machine().video.AttrAt(-1, row, column); }
    std::string TextAt(int row, int column, int length) const {
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>(CharAt(row, column + i));
        return text;
    }
    // The row of the highlight bar within the window's item rows, 0 if none.
    int BarRow(int first, int last, int column) const {
        for (int row = first; row <= last; ++row) {
            if (AttrAt(row, column) == kBarAttr) return row;
        }
        return 0;
    }
    int ThumbRow(int first, int last, int column) const {
        for (int row = first; row <= last; ++row) {
            if (CharAt(row, column) == kThumbChar) return row;
        }
        return 0;
    }
    const pc::Machine& machine() const { return pc::TheMachine(); }
    pc::Machine& machine() { return pc::TheMachine(); }

    std::vector<std::string> items;
    int current = 1;
    int width = 10;
    int lastRow = 0;
    std::string key;
    int mode = 1;
};

inline std::string ScanKey(int scan) {
    return std::string{'\0', static_cast<char>(scan)};
}

}  // namespace qw::test
