// The pick list alone on the terminal host, over as many entries as asked (the program
// itself stops at 100): what the benchmark drives to see how a highlight move grows.
//
//   picklist_driver [ENTRIES [NAMES_FILE]]   default 10000 numbered names; the file gives
//                                            the names, one a line; Esc ends it
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "console/colour_scheme.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "lists/PICKLIST.hpp"
#include "pc/terminal/terminal_host.hpp"

namespace {

// Login names as the program reads them: 15-character fields padded with blanks.
std::vector<std::string> PaddedNames(int count, const std::string& namesFile) {
    std::vector<std::string> items{""};  // element 0 unused
    std::ifstream file(namesFile);
    for (int i = 1; i <= count; ++i) {
        std::string name;
        if (namesFile.empty()) {
            char numbered[32];
            std::snprintf(numbered, sizeof numbered, "USER%05d", i);
            name = numbered;
        } else if (!std::getline(file, name) || name.empty()) {
            break;
        }
        name.resize(15, ' ');
        items.push_back(name);
    }
    items.emplace_back();  // the list ends at the first empty entry
    return items;
}

int RunPickList(int entries, const std::string& namesFile) {
    const qw::ColourScheme scheme{7, 49, 48, 31, 23};
    qw::ClearConsole();
    qw::ColourRegion(1, 1, 25, 80, scheme.screenAttr);
    qw::HideCursor();
    auto items = PaddedNames(entries, namesFile);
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
    const std::string namesFile = argc > 2 ? argv[2] : "";
    if (entries < 1) return 2;
    return qw::pc::RunOnTerminal(argc, argv,
                                 [entries, namesFile] { return RunPickList(entries, namesFile); });
}
