#include "console/printer.hpp"

#include <algorithm>
#include <cstdint>

#include "console/errors.hpp"
#include "pc/machine/machine.hpp"

namespace qw {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kBackspace = 0x08;

// Not busy and not acknowledging forced, the rest must read "selected" and nothing else.
bool Passes(std::uint8_t status) {
    const auto tested = static_cast<std::uint8_t>((status | 0x80) & ~0x40);
    return tested == 0x90;
}

}  // namespace

int PrinterReady(int printer) {
    if (printer != 1) return 0;  // the machine has one parallel port
    pc::Machine& machine = pc::TheMachine();
    // The caller polls the printer without pausing: its idle waits must end on a tick.
    machine.MarkTimedPending();
    pc::PrinterPort& port = machine.Printer();
    if (!Passes(port.Send(kBlank))) return 0;
    return Passes(port.Send(kBackspace)) ? -1 : 0;
}

void PrinterPrint(const std::string& text) {
    pc::Machine& machine = pc::TheMachine();
    const int fault = machine.Printer().Write(text);
    if (fault != 0) throw RuntimeError(fault);
    for (const char byte : text) {
        if (byte == '\r') {
            machine.printColumn = 1;
        } else if (byte == '\b') {
            machine.printColumn = std::max(1, machine.printColumn - 1);
        } else if (byte != '\n') {
            ++machine.printColumn;
        }
    }
}

int PrinterColumn() {
    return pc::TheMachine().printColumn;
}

}  // namespace qw
