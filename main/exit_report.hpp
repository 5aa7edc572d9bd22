// What the user must still be able to read once the program has left and the terminal's
// own screen is back: what the send commands printed, or why the program ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw {

class ExitReport {
  public:
    // A command's output as the screen showed it (code page 437). Its last lines are kept,
    // as many as a screen holds, each cut to a few screen rows: a flood of output must not
    // flood the terminal again after the end.
    void AddCommandOutput(std::string_view output);
    // A line of the program's own (code page 437), told apart by the program's name.
    void AddNotice(std::string_view notice);

    bool Empty() const { return lines_.empty(); }
    // Printable text for the terminal, in UTF-8 or plain ASCII, each line ended by "\n".
    // Control characters are left out: the output came from a program found on the PATH.
    std::string ForTerminal(bool utf8) const;

  private:
    std::vector<std::string> lines_;
};

}  // namespace qw
