#include "console/printer.hpp"

#include <cstdint>

#include "console/errors.hpp"
#include "platform/machine/machine.hpp"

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
    const int fault = pc::TheMachine().Printer().Write(text);
    if (fault != 0) throw RuntimeError(fault);
}

}  // namespace qw
