// Start-up: the scheme from the adapter and "/B", the input box's attribute from the CRT
// controller, and the main screen's texts.
#include <ostream>

#include "pc/machine/keys.hpp"
#include "tests/support/headless_program.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

namespace keys = pc::keys;

// Starts the program with a given adapter code, command line and display controller, captures the
// first main screen and compares its colours with the case. Options must be set before Start(),
// and the captured screen is read only after Run(). The tables show two independent choices: the
// adapter code and the switch decide the screen's attribute, the controller alone decides the
// input box's.
struct SchemeCase {
    int adapter;
    std::string commandLine;
    bool monochromeController;
    int screenAttr;
    int inputAttr;
};

// Shown in the test list instead of the bytes of the case.
void PrintTo(const SchemeCase& c, std::ostream* os) {
    *os << "adapter " << c.adapter << " \"" << c.commandLine << "\" "
        << (c.monochromeController ? "mono CRT" : "colour CRT");
}

class StartUpScheme : public ProgramTest, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(StartUpScheme, PaintsTheMainScreenAndTheInputBox) {
    const SchemeCase& c = GetParam();
    options.adapterCode = c.adapter;
    options.commandLine = c.commandLine;
    options.monochromeController = c.monochromeController;
    Start();
    Screen server;
    PassStartUp();
    Snap(server);
    // F10 leaves from the server prompt, so nothing is sent and the run ends with status 0.
    host->Key(keys::F(10));
    EXPECT_EQ(Run(), 0);

    EXPECT_EQ(server.Attr(1, 1), c.screenAttr);
    // Together with the check at (1, 1) this covers opposite corners of the 25 by 80 screen.
    EXPECT_EQ(server.Attr(25, 80), c.screenAttr);
    EXPECT_TRUE(TextAt(server, 8, 5, "FS1"));
    // The box is 15 cells wide, columns 5 to 19, and must be coloured beyond the three letters of
    // "FS1" as well.
    for (int column = 5; column < 20; ++column)
        EXPECT_EQ(server.Attr(8, column), c.inputAttr) << "column " << column;
    EXPECT_TRUE(TextAt(server, 2, 2, " Quillwire "));
    EXPECT_EQ(server.Attr(2, 2), 3);
    EXPECT_TRUE(TextAt(server, 23, 5, " F1=Help   F3=Calc  F5=Calendar   F10=Exit "));
    // Column 47 is the last cell of the 43-character key line that starts at column 5. Its
    // attribute is 3 in either scheme.
    EXPECT_EQ(server.Attr(23, 47), 3);
}

constexpr int kColour = 30, kMono = 7, kInput = 49, kMonoInput = 138;

// Codes 1, 2, 4 and 10 give the mono screen, the others from 1 to 11 the colour one. The
// controller stays the same throughout, so the input box must not change.
INSTANTIATE_TEST_SUITE_P(AdapterCodes, StartUpScheme,
                         ::testing::Values(SchemeCase{1, "", false, kMono, kInput},
                                           SchemeCase{2, "", false, kMono, kInput},
                                           SchemeCase{3, "", false, kColour, kInput},
                                           SchemeCase{4, "", false, kMono, kInput},
                                           SchemeCase{5, "", false, kColour, kInput},
                                           SchemeCase{6, "", false, kColour, kInput},
                                           SchemeCase{7, "", false, kColour, kInput},
                                           SchemeCase{8, "", false, kColour, kInput},
                                           SchemeCase{9, "", false, kColour, kInput},
                                           SchemeCase{10, "", false, kMono, kInput},
                                           SchemeCase{11, "", false, kColour, kInput}),
                         qw::test::CaseName{});

// Adapter 7 gives colour by itself, so a mono screen in its rows comes from the switch. The slash
// and the letter must be adjacent and in that order, but may be in either case and anywhere in the
// line: "  x/bY" counts, "/ B" and "B/" don't. The last three rows change the controller, which
// moves only the input box's attribute.
INSTANTIATE_TEST_SUITE_P(SwitchAndController, StartUpScheme,
                         ::testing::Values(SchemeCase{7, "/B", false, kMono, kInput},
                                           SchemeCase{7, "/b", false, kMono, kInput},
                                           SchemeCase{7, "  x/bY", false, kMono, kInput},
                                           SchemeCase{7, "/ B", false, kColour, kInput},
                                           SchemeCase{7, "B/", false, kColour, kInput},
                                           SchemeCase{7, "", true, kColour, kMonoInput},
                                           SchemeCase{1, "", true, kMono, kMonoInput},
                                           SchemeCase{7, "/B", true, kMono, kMonoInput}),
                         qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
