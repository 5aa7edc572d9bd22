#include <sys/stat.h>

#include "pc/printer/printer.hpp"
#include "pc/printer/printer_devices.hpp"

namespace qw::pc {
namespace {
constexpr const char* kFirstParallelPort = "/dev/lp0";
}

// A path naming a character device is a printer device (a USB printer's /dev/usb/lp0, say)
// and gets the tape's bytes as they are; any other path is a text file.
std::unique_ptr<PrinterPort> OpenPrinter(const std::string& setting) {
    if (setting.empty())
        return std::make_unique<ParallelPrinter>(KernelParallelDevice(kFirstParallelPort));
    if (setting.front() == '|')
        return std::make_unique<SpoolPrinter>(SplitOnBlanks(setting.substr(1)));
    struct stat info {};
    if (stat(setting.c_str(), &info) == 0 && S_ISCHR(info.st_mode))
        return std::make_unique<ParallelPrinter>(KernelParallelDevice(setting));
    return std::make_unique<FilePrinter>(setting);
}

}  // namespace qw::pc
