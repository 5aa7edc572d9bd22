// The pick list alone on the terminal host, over as many entries as asked (the program
// itself stops at 100): what the benchmark drives to see how a highlight move grows.
//
//   picklist_driver [ENTRIES]      default 10000; Esc ends it
#include <cstdio>
#include <string>
#include <vector>

#include "console/colour_scheme.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "lists/PICKLIST.hpp"
#include "pc/terminal/terminal_host.hpp"

namespace {

// Login names as the program reads them: 15-character fields padded with blanks.
std::vector<std::string> PaddedNames(int count) {
    std::vector<std::string> items{""};  // element 0 unused
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "USER%05d", i);
        items.push_back(std::string(name).append(15 - std::string(name).size(), ' '));
    }
    items.emplace_back();  // the list ends at the first empty entry
    return items;
}

int RunPickList(int entries) {
    const qw::ColourScheme scheme{7, 49, 48, 31, 23};
    qw::ClearConsole();
    qw::ColourRegion(1, 1, 25, 80, scheme.screenAttr);
    qw::HideCursor();
    auto items = PaddedNames(entries);
    std::vector<int> picks(21, 0);
    int count = 0;
    qw::Locate(4, 1);
    qw::MouseShow();
    qw::PICKLIST(items, picks, count, scheme);
    qw::MouseHide();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int entries = 10000;
    if (argc > 1) entries = std::stoi(argv[1]);
    if (entries < 1) return 2;
    return qw::pc::RunOnTerminal(argc, argv, [entries] { return RunPickList(entries); });
}
