// Whole-program runs on the headless machine: a scratch directory with the stand-in
// commands on the PATH, the three settings set, and helpers for the usual key sequences.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "main/exit_report.hpp"
#include "pc/headless/headless_host.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/user_listing.hpp"

namespace qw::test {

// Every cell of the screen at one moment.
struct Screen {
    std::vector<std::string> rows;             // rows[1..25], 80 characters each
    std::vector<std::vector<int>> attributes;  // attributes[row][column], both 1-based
    int cursorRow = 0;
    int cursorColumn = 0;
    std::string Text(int row, int column, int length) const;
    int Attr(int row, int column) const { return attributes[row][column]; }
    bool Shows(const std::string& text) const;  // anywhere on the screen
};
Screen Capture(const pc::HeadlessHost& host);
// Success when the text stands at (row, column); the failure shows what stands there.
::testing::AssertionResult TextAt(const Screen& screen, int row, int column,
                                  const std::string& text);

struct ListingCall {
    int argumentCount = 0;
    std::filesystem::path directory;
    std::filesystem::path output;  // the file its standard output went to
    int mode = 0;                  // that file's permission bits
};

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the machine with options as the test has left them.
    pc::HeadlessHost& Start();
    // Runs the program to its end; the whole script must have been used.
    int Run();
    // A step of the script that takes a picture of the screen at that point.
    void Snap(Screen& into);

    void SetListing(const std::string& bytes);
    void Unset(const std::string& variable) { options.environment.erase(variable); }
    void RemoveCommand(const std::string& name);

    // ---- usual key sequences ----------------------------------------------------------
    void PassStartUp();                         // the one-second pause after the environment check
    void AcceptServer();                        // Enter in the server box, A at the question
    void SendText(const std::string& message);  // typed, Enter, S at the question
    void PassListWait();                        // the one-second pause before the list command
    void ReachSelection(const std::string& message = "Hello world");

    std::vector<std::vector<std::string>> SendCalls() const;  // every argument vector
    std::vector<ListingCall> ListingCalls() const;

    std::filesystem::path root;      // the scratch directory
    std::filesystem::path workDir;   // the current directory when the program starts
    std::filesystem::path filesDir;  // S_FILEDIR
    std::filesystem::path binDir;    // the PATH
    pc::HeadlessOptions options;
    pc::HeadlessHost* host = nullptr;
    ExitReport exitReport;  // what the last run left for the terminal's own screen

  private:
    std::filesystem::path savedCwd_;
};

}  // namespace qw::test
