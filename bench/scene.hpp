// The screen the in-process benchmarks work on: the pick list standing open over the main
// screen, drawn through the console services on a headless machine.
#pragma once

#include <string>
#include <vector>

namespace qw::bench {

constexpr int kListTop = 4;         // frame row of the list window
constexpr int kListLeft = 1;        // frame column
constexpr int kListRows = 19;       // visible items
constexpr int kListTextWidth = 15;  // item columns: the 15-character login names
constexpr int kBoxAttr = 49;
constexpr int kItemAttr = 48;
constexpr int kBarAttr = 31;
constexpr int kScreenAttr = 23;

// USER001 .. as the pick list shows the program's login fields (divider and mark at the end).
std::vector<std::string> UserItems(int count);

// Installs a fresh headless machine and draws the scene on it.
void InstallScene();

}  // namespace qw::bench
