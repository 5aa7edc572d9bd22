// Test support: a fresh headless machine for every test, and small screen helpers.
//
//   #include "tests/support/headless_fixture.hpp"
//   class MenuTest : public qw::test::HeadlessTest {};
//   TEST_F(MenuTest, EnterChoosesTheFirstLine) {
//       host().Key(qw::pc::keys::Down).Key(qw::pc::keys::Enter);  // the user's script
//       ...                                                        // run the module
//       EXPECT_EQ(RowText(5).substr(10, 4), "Fred");              // characters ...
//       EXPECT_TRUE(AttributesAre({5, 10, 5, 30}, 0x1E));          // ... and colours apart
//   }
//
// SetUp installs a machine with the default options (VGA colour, mouse installed,
// 09:00:00 on 2000-03-15); Reinstall(options) replaces it within a test, e.g.
// Reinstall({.adapterCode = 1, .monochromeController = true}). A module that waits for
// input the script does not have throws pc::ScriptExhausted instead of hanging.
// The free functions work on any host, for tests that do not use the fixture.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pc/headless/headless_host.hpp"
#include "pc/machine/machine.hpp"
// Every test that types keys shows them by name: one printer for the whole executable, as a
// keystroke printed without it in one file would give the others its raw bytes.
#include "tests/support/keystroke_printer.hpp"

namespace qw::test {

// A rectangle of cells, 1-based and inclusive.
struct Cells {
    int top, left, bottom, right;
};

std::string RowText(const pc::HeadlessHost& host, int row);  // the 80 characters
// Success when every cell of the rectangle has this attribute (or character); the
// failure names the first cells that differ.
::testing::AssertionResult AttributesAre(const pc::HeadlessHost& host, Cells cells, int attribute);
::testing::AssertionResult CharactersAre(const pc::HeadlessHost& host, Cells cells, int character);

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override { Reinstall(); }
    void Reinstall(const pc::HeadlessOptions& options = {}) {
        host_ = &pc::InstallHeadless(options);
    }

    pc::HeadlessHost& host() { return *host_; }
    pc::Machine& machine() { return pc::TheMachine(); }

    std::string RowText(int row) const { return test::RowText(*host_, row); }
    ::testing::AssertionResult AttributesAre(Cells cells, int attribute) const {
        return test::AttributesAre(*host_, cells, attribute);
    }
    ::testing::AssertionResult CharactersAre(Cells cells, int character) const {
        return test::CharactersAre(*host_, cells, character);
    }

  private:
    pc::HeadlessHost* host_ = nullptr;
};

}  // namespace qw::test
