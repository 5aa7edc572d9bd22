/*
 * Checks the printer test and printing against a simulated printer, whose status or fault is set
 * before the call and whose record is read afterwards. Test characters show up in received and not
 * on the tape, which holds the printed text.
 */
#include "console/printer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/errors.hpp"
#include "pc/headless/headless_host.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

struct ReadyCase {
    const char* name;
    std::uint8_t status;
    int result;
    std::string sent;  // the test characters the printer received
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadyCase.
void PrintTo(const ReadyCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class PrinterReadyTest : public ::testing::TestWithParam<ReadyCase> {};

// Busy and acknowledge do not count; selected must be set and every fault bit clear.
TEST_P(PrinterReadyTest, TestsWithABlankAndABackspace) {
    pc::HeadlessHost& host = pc::InstallHeadless();
    host.Printer().status = GetParam().status;
    EXPECT_EQ(PrinterReady(1), GetParam().result);
    EXPECT_EQ(host.Printer().received, GetParam().sent);
    EXPECT_EQ(host.Printer().tape, "");
}

// Bit 0x10 means selected, and 0x20, 0x08, 0x02 and 0x01 count as faults. PaperOut is 0xB0, the
// ready 0x90 plus 0x20. A refused printer has received only the blank, since the backspace follows
// only when the blank went well.
INSTANTIATE_TEST_SUITE_P(
    Statuses, PrinterReadyTest,
    ::testing::Values(ReadyCase{"Ready", 0x90, -1, " \b"}, ReadyCase{"Busy", 0x10, -1, " \b"},
                      ReadyCase{"Acknowledging", 0xD0, -1, " \b"},
                      ReadyCase{"NotSelected", 0x80, 0, " "}, ReadyCase{"PaperOut", 0xB0, 0, " "},
                      ReadyCase{"IoError", 0x98, 0, " "}, ReadyCase{"TimedOut", 0x91, 0, " "},
                      ReadyCase{"UnusedBit1", 0x92, 0, " "}),
    qw::test::CaseName{});

TEST(PrinterReady, OnlyTheFirstPrinterExists) {
    pc::HeadlessHost& host = pc::InstallHeadless();
    EXPECT_EQ(PrinterReady(2), 0);
    EXPECT_EQ(host.Printer().received, "");
}

TEST(PrinterPrint, DeliversTheBytes) {
    pc::HeadlessHost& host = pc::InstallHeadless();
    // Two calls give one unbroken line: nothing is added between them, and the line end is the
    // caller's.
    PrinterPrint("        +");
    PrinterPrint("  5.00\r\n");
    EXPECT_EQ(host.Printer().tape, "        +  5.00\r\n");
}

TEST(PrinterPrint, AFaultRaisesTheRuntimeErrorWithItsNumber) {
    pc::HeadlessHost& host = pc::InstallHeadless();
    host.Printer().faultNumber = 27;
    try {
        PrinterPrint("12.00\r\n");
        FAIL() << "the fault was not raised";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number, 27);
    }
}

}  // namespace
}  // namespace qw::test
