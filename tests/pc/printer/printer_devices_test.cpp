/*
 * Tests the printers from the bottom up: status and errno mapping, the WriteFully retry loop, the
 * parallel, file and spool printers, and the filter that turns the tape into Linux text. Send
 * passes one character and gives a BIOS status byte, in which 0x90 is ready and a clear 0x10 bit
 * means not selected; Write passes text and gives 0 or an error number. Devices are scripted in
 * memory where faults are needed; the file and spool tests use real files and processes in a
 * temporary folder that is removed afterwards.
 */
#include "pc/printer/printer_devices.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "pc/printer/printer.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/process_state.hpp"

namespace qw::pc {
namespace {

struct RegisterCase {
    const char* name;
    int statusRegister;
    std::uint8_t bios;
};
void PrintTo(const RegisterCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class RegisterMappingTest : public ::testing::TestWithParam<RegisterCase> {};

// The expected values follow from flipping bits 6 and 3, which are active low in the register, and
// clearing the undefined bits 0-2. PaperOut: 0xF0 ^ 0x48 is 0xB8. UndefinedBitsIgnored: 0xDF ^
// 0x48 is 0x97, and without the low bits 0x90.
TEST_P(RegisterMappingTest, GivesTheBiosStatus) {
    EXPECT_EQ(BiosStatusFromRegister(GetParam().statusRegister), GetParam().bios);
}

// Register bits: 7 not busy (the port inverts the line), 6 acknowledge low, 5 paper out,
// 4 selected, 3 error low; bits 0-2 undefined.
INSTANTIATE_TEST_SUITE_P(Registers, RegisterMappingTest,
                         ::testing::Values(RegisterCase{"Ready", 0xD8, 0x90},
                                           RegisterCase{"Busy", 0x58, 0x10},
                                           RegisterCase{"Acknowledging", 0x98, 0xD0},
                                           RegisterCase{"Offline", 0xC8, 0x80},
                                           RegisterCase{"PaperOut", 0xF0, 0xB8},
                                           RegisterCase{"Error", 0xD0, 0x98},
                                           RegisterCase{"UndefinedBitsIgnored", 0xDF, 0x90},
                                           RegisterCase{"AllLow", 0x00, 0x48}),
                         qw::test::CaseName{});

struct ErrnoCase {
    const char* name;
    int errnoValue;
    int number;
};
void PrintTo(const ErrnoCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class PrinterErrnoTest : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(PrinterErrnoTest, MapsToTheErrorNumber) {
    EXPECT_EQ(PrinterErrorFromErrno(GetParam().errnoValue), GetParam().number);
}

// Several causes share a number: a device that is missing or has gone gives 25, one that does not
// answer in time 24, and EBADF falls together with EIO at 57.
INSTANTIATE_TEST_SUITE_P(
    Errnos, PrinterErrnoTest,
    ::testing::Values(ErrnoCase{"ENOSPC", ENOSPC, 27}, ErrnoCase{"EIO", EIO, 57},
                      ErrnoCase{"ENODEV", ENODEV, 25}, ErrnoCase{"ENXIO", ENXIO, 25},
                      ErrnoCase{"EPIPE", EPIPE, 25}, ErrnoCase{"EAGAIN", EAGAIN, 24},
                      ErrnoCase{"ETIMEDOUT", ETIMEDOUT, 24}, ErrnoCase{"EACCES", EACCES, 70},
                      ErrnoCase{"EBADF", EBADF, 57}),
    qw::test::CaseName{});

// A zero duration with three attempts lets the timeout tests run through their retries without
// real waiting.
constexpr WritePatience kQuick{std::chrono::milliseconds(0), 3};

// A device that answers each write with the next scripted result: a positive count takes
// at most that many bytes, a negative one fails with that errno.
struct ScriptedWrites {
    explicit ScriptedWrites(std::deque<long> scripted = {}) : results(std::move(scripted)) {}
    std::deque<long> results;
    std::string taken;
    int calls = 0;
    long operator()(const char* data, std::size_t size) {
        ++calls;
        // Once the script is used up the device takes whatever it is offered, so a test scripts
        // just the results it cares about.
        if (results.empty()) {
            taken.append(data, size);
            return static_cast<long>(size);
        }
        const long result = results.front();
        results.pop_front();
        if (result <= 0) return result;
        // A scripted count may exceed what is offered; the data must not be read past its size.
        const auto count = std::min(static_cast<std::size_t>(result), size);
        taken.append(data, count);
        return static_cast<long>(count);
    }
};

TEST(WriteFully, PartialWritesAndBusySpellsLoseNothing) {
    ScriptedWrites device({3, -EAGAIN, 0, -EINTR, 2, -EAGAIN, 4});
    // std::ref matters: a copy of the device would collect the bytes, and taken would stay empty
    // here. The script takes 3, 2 and 4 of the 16 bytes, and the call after it the remaining 7.
    EXPECT_EQ(WriteFully(std::ref(device), "hello, printer\r\n", kQuick), 0);
    EXPECT_EQ(device.taken, "hello, printer\r\n");
}

TEST(WriteFully, AFaultStopsAfterWhatWasTaken) {
    ScriptedWrites device({5, -ENOSPC});
    // The device reports faults as negative errno values; WriteFully returns them positive.
    EXPECT_EQ(WriteFully(std::ref(device), "0123456789", kQuick), ENOSPC);
    EXPECT_EQ(device.taken, "01234");
}

TEST(WriteFully, ADeviceThatTakesNothingTimesOut) {
    // Five refusals are more than the limit allows: the first call and three further attempts make
    // four. A shorter script would run out and let the byte through.
    ScriptedWrites device({-EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN, -EAGAIN});
    EXPECT_EQ(WriteFully(std::ref(device), "x", kQuick), ETIMEDOUT);
    EXPECT_EQ(device.calls, kQuick.attempts + 1);
    EXPECT_EQ(device.taken, "");
}

// A parallel device whose register the test sets and whose writes it scripts.
class FakeParallelDevice : public ParallelDevice {
  public:
    // The state lives outside the device because the printer takes ownership of the device, and
    // the test still has to change the register and read what was written.
    struct State {
        int statusRegister = 0xD8;
        ScriptedWrites writes;
    };
    explicit FakeParallelDevice(State& state) : state_(state) {}
    int StatusRegister() override { return state_.statusRegister; }
    long Write(const char* data, std::size_t size) override { return state_.writes(data, size); }

  private:
    State& state_;
};

class ParallelPrinterTest : public ::testing::Test {
  protected:
    // Must stay declared before printer_: the device inside the printer holds a reference to it,
    // so it has to be built first and destroyed last.
    FakeParallelDevice::State device_;
    ParallelPrinter printer_{std::make_unique<FakeParallelDevice>(device_), kQuick};
};

TEST_F(ParallelPrinterTest, SendWritesTheByteAndReportsTheMappedStatus) {
    EXPECT_EQ(printer_.Send(' '), 0x90);
    device_.statusRegister = 0xF0;
    // The byte is written even while the status reports paper out, as the tape below shows.
    EXPECT_EQ(printer_.Send('\b'), 0xB8);
    EXPECT_EQ(device_.writes.taken, " \b");
}

TEST_F(ParallelPrinterTest, SendThatIsNotTakenAtOnceTimesOut) {
    device_.statusRegister = 0x58;
    device_.writes.results = {-EAGAIN};
    // The busy register 0x58 maps to 0x10, and the timeout adds bit 0.
    EXPECT_EQ(printer_.Send(' '), 0x11);
    EXPECT_EQ(device_.writes.calls, 1);  // one attempt, no waiting
}

TEST_F(ParallelPrinterTest, SendToAMissingDeviceIsNotSelected) {
    // A register of -1 means that no status could be read. It needs its own handling: mapped like
    // a real value, its set bits would give 0xB0, which looks selected.
    device_.statusRegister = -1;
    device_.writes.results = {-ENODEV};
    EXPECT_EQ(printer_.Send(' ') & 0x10, 0);
}

TEST_F(ParallelPrinterTest, WriteFaultKeepsWhatWasPrintedAndNamesTheFault) {
    device_.writes.results = {4, -ENOSPC};
    EXPECT_EQ(printer_.Write("12.00\r\n"), 27);
    EXPECT_EQ(device_.writes.taken, "12.0");
    // The first write has used up both scripted results, so the script is filled again for the
    // second fault.
    device_.writes.results = {-EIO};
    EXPECT_EQ(printer_.Write("x"), 57);
}

TEST(KernelParallelDevice, APortThatCannotBeOpenedIsNotReady) {
    const auto missing = std::filesystem::temp_directory_path() / "quillwire-no-such-dir" / "lp0";
    ParallelPrinter printer(KernelParallelDevice(missing.string()));
    EXPECT_EQ(printer.Send(' ') & 0x10, 0);
    // The same number as for ENODEV in the errno table.
    EXPECT_EQ(printer.Write("x"), 25);
}

TEST(KernelParallelDevice, ACharacterDeviceWithoutPrinterStatusTakesTheTape) {
    auto printer = OpenPrinter("/dev/null");
    EXPECT_EQ(printer->Send(' '), 0x90);
    EXPECT_EQ(printer->Write("12.00\r\n"), 0);
}

struct FilterCase {
    const char* name;
    std::string input;
    std::string expected;
};
void PrintTo(const FilterCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class LinuxTextFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LinuxTextFilterTest, ConvertsTheTape) {
    LinuxTextFilter filter;
    EXPECT_EQ(filter.Convert(GetParam().input), GetParam().expected);
}

// A carriage return is dropped only in front of a line feed; alone it stays. 0xEC is the infinity
// sign in the PC character set and becomes its three UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(Texts, LinuxTextFilterTest,
                         ::testing::Values(FilterCase{"LineEnd", "  12.00 *\r\n", "  12.00 *\n"},
                                           FilterCase{"Infinity", "    \xEC\r\n",
                                                      "    \xE2\x88\x9E\n"},
                                           FilterCase{"LoneCarriageReturn", "a\rb", "a\rb"},
                                           FilterCase{"PlainLineFeed", "a\nb", "a\nb"}),
                         qw::test::CaseName{});

TEST(LinuxTextFilter, ALineEndSplitAcrossWritesStaysOneLineFeed) {
    LinuxTextFilter filter;
    // A carriage return at the end is held back until the next text shows whether a line feed
    // follows. The filter therefore carries state, and one tape must go through one filter.
    EXPECT_EQ(filter.Convert("17.00\r"), "17.00");
    EXPECT_EQ(filter.Convert("\n+"), "\n+");
}

// A file that cannot be opened reads as an empty string, which the spooler test relies on while it
// waits for files to appear.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillwire-printer-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and
        // folder_ can be set only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

using FilePrinterTest = TempFolder;

TEST_F(FilePrinterTest, AppendsLinuxTextAndKeepsTestCharactersOut) {
    const auto path = folder_ / "tape.txt";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the printer opens it.
    std::ofstream(path) << "earlier\n";
    auto printer = OpenPrinter(path.string());
    EXPECT_EQ(printer->Send(' '), 0x90);
    // The space and the backspace are sent to ask for the status; a file answers ready and keeps
    // them off the tape.
    EXPECT_EQ(printer->Send('\b'), 0x90);
    EXPECT_EQ(printer->Write("           12.00\r\n"), 0);
    EXPECT_EQ(ReadFile(path), "earlier\n           12.00\n");
}

// A tape file removed (or renamed away) while the program runs: what is printed next goes
// to a new file of that name, not into the one no name leads to any more.
TEST_F(FilePrinterTest, AFileRemovedMeanwhileIsMadeAgain) {
    const auto path = folder_ / "tape.txt";
    auto printer = OpenPrinter(path.string());
    EXPECT_EQ(printer->Write("first\r\n"), 0);
    std::filesystem::remove(path);
    EXPECT_EQ(printer->Send(' '), 0x90);
    EXPECT_EQ(printer->Write("second\r\n"), 0);
    EXPECT_EQ(ReadFile(path), "second\n");
    std::filesystem::rename(path, folder_ / "old.txt");
    // The renamed file still exists, so a descriptor kept open would go on filling old.txt; the
    // name has to be looked up again before writing.
    EXPECT_EQ(printer->Write("third\r\n"), 0);
    EXPECT_EQ(ReadFile(path), "third\n");
    EXPECT_EQ(ReadFile(folder_ / "old.txt"), "second\n");
}

TEST_F(FilePrinterTest, AFileThatCannotBeCreatedIsNotReady) {
    FilePrinter printer((folder_ / "missing" / "tape.txt").string());
    EXPECT_EQ(printer.Send(' ') & 0x10, 0);
    // A missing folder gives 76 here, not the 25 of a missing device, and the folder is not
    // created.
    EXPECT_EQ(printer.Write("x"), 76);
}

TEST(SplitOnBlanks, WordsBetweenBlanksAndTabs) {
    EXPECT_EQ(SplitOnBlanks("  lp  -d\tdesk -o raw "),
              (std::vector<std::string>{"lp", "-d", "desk", "-o", "raw"}));
    EXPECT_TRUE(SplitOnBlanks("   ").empty());
}

using SpoolPrinterTest = TempFolder;

// tee stands in for a spooler: it copies its input into the file named.
TEST_F(SpoolPrinterTest, TheCommandGetsTheTapeAsLinuxText) {
    const auto path = folder_ / "job.txt";
    {
        // The leading bar selects a command in place of a file. The inner block matters:
        // destroying the printer ends tee's input and waits for it, and before that job.txt could
        // still be incomplete.
        auto printer = OpenPrinter("|tee " + path.string());
        EXPECT_EQ(printer->Send(' '), 0x90);
        EXPECT_EQ(printer->Write("        +  5.00\r\n"), 0);
        EXPECT_EQ(printer->Write("        =  \xEC\r\n"), 0);
    }  // the input ends here and the job is complete
    EXPECT_EQ(ReadFile(path), "        +  5.00\n        =  \xE2\x88\x9E\n");
}

// A spooler that runs on after its input has ended gets its bounded time, then it is
// ended, with what it started.
TEST_F(SpoolPrinterTest, ASpoolerThatRunsOnIsEndedWithItsChildren) {
    const auto script = folder_ / "spooler";
    // The script starts a background child, records that child's process id and its own, then
    // reads its input to the end. The final exec keeps the recorded id, so the process found under
    // it is the one that runs on. The stream is closed by the end of the statement, as Linux
    // refuses to run a file still open for writing.
    std::ofstream(script) << "#!/bin/sh\nsleep 600 &\necho $! > " << (folder_ / "child").string()
                          << "\necho $$ > " << (folder_ / "spooler.pid").string()
                          << "\ncat > /dev/null\nexec sleep 600\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    int spooler = 0;
    int child = 0;
    {
        // A short grace: the test shows the ending, not the length of the wait.
        auto printer =
            std::make_unique<SpoolPrinter>(std::vector<std::string>{script.string()},
                                           WritePatience{}, std::chrono::milliseconds(50));
        EXPECT_EQ(printer->Send(' '), 0x90);
        EXPECT_EQ(printer->Write("        +  5.00\r\n"), 0);
        // Both ids must be read before the printer closes, since the script may be ended before it
        // has written them. A missing or empty file gives 0 through atoi, so the wait goes on
        // until both are there.
        qw::test::Eventually([&] {
            spooler = std::atoi(ReadFile(folder_ / "spooler.pid").c_str());
            child = std::atoi(ReadFile(folder_ / "child").c_str());
            return spooler != 0 && child != 0;
        });
        ASSERT_NE(spooler, 0);
        ASSERT_NE(child, 0);
    }  // the program ends here
    // Ended when the printer closed; the bounds only leave a busy machine time to show it.
    EXPECT_TRUE(qw::test::Eventually([&] { return !qw::test::ProcessRunning(spooler); }))
        << "the spooler runs on";
    EXPECT_TRUE(qw::test::Eventually([&] { return !qw::test::ProcessRunning(child); }))
        << "the spooler's child runs on";
}

TEST(SpoolPrinter, ACommandThatCannotStartIsNotReady) {
    SpoolPrinter printer({"quillwire-no-such-spooler"});
    EXPECT_EQ(printer.Send(' ') & 0x10, 0);
    EXPECT_EQ(printer.Write("x"), 25);
    // An empty list has no program name to start; it must end as not ready, just like an unknown
    // command.
    SpoolPrinter empty({});
    EXPECT_EQ(empty.Send(' ') & 0x10, 0);
}

}  // namespace
}  // namespace qw::pc
