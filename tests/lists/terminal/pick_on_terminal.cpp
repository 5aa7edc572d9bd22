// The pick list on a real terminal, for the tests that drive it through tmux: ten names at
// (3, 5), or as many numbered users as the first argument says; on Esc the result shows on
// row 20 and any key ends the program.
#include <cstdlib>
#include <string>
#include <vector>

#include "console/colour_scheme.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "lists/PICKLIST.hpp"
#include "pc/terminal/terminal_host.hpp"

namespace {

std::vector<std::string> Names(int numbered) {
    if (numbered <= 0) {
        return {"",     "ALICE", "BOB", "CAROL", "DAVE",     "ERIN",
                "FRED", "GINA",  "HAL", "IVY",   "EVERYONE", ""};
    }
    std::vector<std::string> names(1);
    for (int i = 1; i <= numbered; ++i) names.push_back("USER" + std::to_string(1000 + i));
    names.emplace_back();
    return names;
}

int PickOnTerminal(int numbered) {
    int present = 0;
    qw::MouseReset(present);
    qw::MouseSetPointerColours(-2, -2);
    qw::MouseShow();
    qw::HideCursor();
    std::vector<std::string> names = Names(numbered);
    std::vector<int> picks(21, 0);
    int count = 0;
    const qw::ColourScheme scheme{7, 49, 48, 31, 7};
    qw::Locate(3, 5);
    qw::PICKLIST(names, picks, count, scheme);
    qw::MouseHide();
    std::string result = "count=" + std::to_string(count) + " picks=";
    for (int i = 1; i <= count; ++i)
        result += " " + std::to_string(picks[static_cast<std::size_t>(i)]);
    qw::PrintAt(result + ".", 20, 1, 7);
    qw::ReadKey();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int numbered = argc > 1 ? std::atoi(argv[1]) : 0;
    return qw::pc::RunOnTerminal(argc, argv, [numbered] { return PickOnTerminal(numbered); });
}
