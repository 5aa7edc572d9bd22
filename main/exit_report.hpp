// What the user must still be able to read once the program has left and the terminal's
// own screen is back: what the send commands printed (for standard output), or why the
// program ended and the commands' reasons for it (for standard error).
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
    // What a failed command said on standard error, its reason, kept as the output is.
    void AddReasons(std::string_view reasons);
    // A line of the program's own (code page 437), told apart by the program's name.
    void AddNotice(std::string_view notice);

    bool Empty() const { return lines_.empty(); }
    // Printable text for the terminal, in UTF-8 or plain ASCII, each line ended by "\n".
    // Control characters are left out: the output came from a program found on the PATH.
    std::string ForTerminal(bool utf8) const;

    // The same, in turns for the two streams, in the order of events.
    struct Part {
        bool error;  // for standard error: a notice or a reason
        std::string text;
    };
    std::vector<Part> ForStreams(bool utf8) const;

  private:
    struct Line {
        bool error;
        std::string text;
    };
    void AddLines(std::string_view output, bool error);
    std::vector<Line> lines_;
};

// Writes each part to its stream (through stdio), standard output flushed before standard
// error takes a turn, so the two keep their order where they meet on one terminal.
void WriteExitReport(const ExitReport& report, bool utf8);

}  // namespace qw
