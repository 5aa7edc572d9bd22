// The real printer behind the first parallel port.
#pragma once

#include <memory>
#include <string>

#include "pc/machine/machine.hpp"

namespace qw::pc {

// The setting names where the tape goes: empty for the first parallel port (/dev/lp0
// through the kernel's printer driver), a file path, or "|command" for a spooling command.
std::unique_ptr<PrinterPort> OpenPrinter(const std::string& setting);

}  // namespace qw::pc
