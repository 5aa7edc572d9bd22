// The report printed after the program has left the screen: only printable text, in the
// terminal's character set, one line for each line shown.
#include "main/exit_report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qw::test {
namespace {

struct ReportCase {
    const char* label;
    std::string output;  // as a command printed it, code page 437
    std::string utf8;
    std::string ascii;
};

TEST(ExitReport, CommandOutputBecomesPrintableLines) {
    const ReportCase cases[] = {
        {"lines as printed", "Message sent to bob on pts/3\nMessage sent to bob on pts/4\n",
         "Message sent to bob on pts/3\nMessage sent to bob on pts/4\n",
         "Message sent to bob on pts/3\nMessage sent to bob on pts/4\n"},
        {"CR LF ends, blank lines and a missing last end", "\r\nsent\r\n\r\n   \nlast",
         "sent\nlast\n", "sent\nlast\n"},
        {"escape sequences lose their controls", "\x1b]0;owned\x07\x1b[2Jhi\b\x7f",
         "]0;owned[2Jhi\n", "]0;owned[2Jhi\n"},
        {"code page 437 letters", "Caf\x82 \xC4\xB3\tend", "Café ─│ end\n", "Cafe -| end\n"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.label);
        ExitReport report;
        report.AddCommandOutput(c.output);
        EXPECT_EQ(report.ForTerminal(true), c.utf8);
        EXPECT_EQ(report.ForTerminal(false), c.ascii);
    }
}

TEST(ExitReport, NoticesNameTheProgramAndFollowTheOrderOfEvents) {
    ExitReport report;
    EXPECT_TRUE(report.Empty());
    report.AddCommandOutput("Message sent to FS1/BOB.\n");
    report.AddNotice("DOS reports 'disk full' ");
    EXPECT_FALSE(report.Empty());
    EXPECT_EQ(report.ForTerminal(true),
              "Message sent to FS1/BOB.\nquillwire: DOS reports 'disk full'\n");
}

// The sends' lines go to standard output; the program's own lines and the commands' reasons
// to standard error, each stream taking its turn as events came.
TEST(ExitReport, ErrorsAndReasonsGoToStandardErrorInTurn) {
    ExitReport report;
    report.AddReasons("userlist: a name cut to 15\n");
    report.AddCommandOutput("Message sent to bob on pts/3\nMessage not sent to bob on pts/4\n");
    report.AddNotice("DOS reports 'disk full'");
    report.AddReasons("userlist: hostb: login refused\n");
    const std::vector<ExitReport::Part> parts = report.ForStreams(true);
    ASSERT_EQ(parts.size(), 3U);
    EXPECT_TRUE(parts[0].error);
    EXPECT_EQ(parts[0].text, "userlist: a name cut to 15\n");
    EXPECT_FALSE(parts[1].error);
    EXPECT_EQ(parts[1].text, "Message sent to bob on pts/3\nMessage not sent to bob on pts/4\n");
    EXPECT_TRUE(parts[2].error);
    EXPECT_EQ(parts[2].text,
              "quillwire: DOS reports 'disk full'\nuserlist: hostb: login refused\n");
}

// A command that floods its output gets its last screenful back, not all of it again.
TEST(ExitReport, AFloodKeepsItsLastLinesEachCut) {
    std::string flood;
    for (int i = 1; i <= 1000; ++i) flood += "line " + std::to_string(i) + "\n";
    flood += std::string(10000, 'x');
    ExitReport report;
    report.AddCommandOutput(flood);
    std::string expected = "quillwire: earlier lines of the command's output left out\n";
    for (int i = 982; i <= 1000; ++i) expected += "line " + std::to_string(i) + "\n";
    expected += std::string(240, 'x') + "\n";
    EXPECT_EQ(report.ForTerminal(true), expected);
}

TEST(ExitReport, NothingShownLeavesItEmpty) {
    ExitReport report;
    report.AddCommandOutput("\r\n \n");
    EXPECT_TRUE(report.Empty());
    EXPECT_EQ(report.ForTerminal(true), "");
}

}  // namespace
}  // namespace qw::test
