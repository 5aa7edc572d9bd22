// The printer going away while the calculator's tape prints: a spooling command that ends,
// a FIFO whose reader leaves, a file on a disk that is full. The program reports the fault
// in its own words and ends with status 1 and the terminal as it found it.
#include <sys/stat.h>

#include <string>

#include "tests/robustness/terminal_program.hpp"

namespace qw::test {

namespace {

namespace fs = std::filesystem;

constexpr int kMostEntries = 12;
constexpr double kEntrySeconds = 5;

class PrinterGoesAway : public TerminalProgramTest {
  protected:
    // Opens the calculator with the tape on, then adds numbers until the report shows.
    void PrintUntil(const std::string& report) {
        ASSERT_TRUE(Reach(Stage::Calculator));
        tmux().SendKeys({"F7"});
        ASSERT_TRUE(WaitForText(" Print "));
        // Which entry's print fails depends on when the reader leaves; a key typed while the
        // report is still on its way would answer it, so each entry waits long enough for
        // its report to show on a busy machine.
        bool reported = false;
        for (int entry = 0; entry < kMostEntries && !reported; ++entry) {
            tmux().SendLiteral("123");
            tmux().SendKeys({"Enter"});
            reported = qw::test::Eventually(
                [&] { return ScreenDump().find(report) != std::string::npos; }, kEntrySeconds);
        }
        ASSERT_TRUE(reported) << "no \"" << report << "\"; the screen:\n" << ScreenDump();
        EXPECT_TRUE(WaitForText("Hit any key to exit"));
        tmux().SendKeys({"Enter"});
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(ExitStatus(), 1);  // an error was reported
        EXPECT_TRUE(TerminalRestored());
    }
};

TEST_F(PrinterGoesAway, SpoolingCommandEndsIsADeviceFault) {
    environment["QUILLWIRE_PRINTER"] = "|head -c 40";
    Launch();
    PrintUntil("DOS reports a device fault.");
}

TEST_F(PrinterGoesAway, FifoReaderLeavesIsADeviceFault) {
    const fs::path fifo = root / "tape.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    environment["QUILLWIRE_PRINTER"] = fifo.string();
    // The reader takes the first line or so and leaves; it is started beside the program.
    Launch("sh -c " + ShellQuote("head -c 40 \"$0\" > /dev/null & exec \"$@\"") + " " +
           ShellQuote(fifo.string()));
    PrintUntil("DOS reports a device fault.");
}

TEST_F(PrinterGoesAway, FileOnAFullDiskIsDiskFull) {
    if (!PrivateMountsWork()) GTEST_SKIP() << "no private mount namespace on this machine";
    environment["QUILLWIRE_PRINTER"] = (filesDir / "tape.txt").string();
    const std::string fill =
        "mount -t tmpfs -o size=64k tmpfs \"$0\" && "
        "{ head -c 1048576 /dev/zero > \"$0/filler\" 2>/dev/null; true; }";
    Launch(InPrivateMounts(filesDir, fill));
    PrintUntil("DOS reports 'disk full'");
}

}  // namespace

}  // namespace qw::test
