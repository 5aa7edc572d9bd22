// The pick list on a real terminal, for the tests that drive it through tmux: ten names at
// (3, 5); on Esc the result shows on row 20 and any key ends the program.
#include <string>
#include <vector>

#include "console/colour_scheme.hpp"
#include "console/keyboard_mouse.hpp"
#include "console/screen.hpp"
#include "lists/PICKLIST.hpp"
#include "platform/terminal/terminal_host.hpp"

namespace {

int PickOnTerminal() {
    int present = 0;
    qw::MouseReset(present);
    qw::MouseSetPointerColours(-2, -2);
    qw::MouseShow();
    qw::HideCursor();
    std::vector<std::string> names{"",     "ALICE", "BOB", "CAROL", "DAVE",     "ERIN",
                                   "FRED", "GINA",  "HAL", "IVY",   "EVERYONE", ""};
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
    return qw::pc::RunOnTerminal(argc, argv, PickOnTerminal);
}
