#include <cerrno>

#include "pc/printer/printer_devices.hpp"

namespace qw::pc {
namespace {

// Error numbers of the program's numbering that printer faults map to.
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kDeviceIoError = 57;
constexpr int kPermissionDenied = 70;

constexpr int kDefinedBits = 0xF8;
constexpr int kActiveLowBits = 0x48;  // acknowledge (bit 6) and error (bit 3)

}  // namespace

std::uint8_t BiosStatusFromRegister(int statusRegister) {
    return static_cast<std::uint8_t>((statusRegister & kDefinedBits) ^ kActiveLowBits);
}

int PrinterErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOSPC:
            return kOutOfPaper;  // what the printer driver reports for paper out
        case EAGAIN:
        case ETIMEDOUT:
            return kDeviceTimeout;
        case ENODEV:
        case ENXIO:
        case ENOENT:
        case EPIPE:
            return kDeviceFault;  // the device, or the spooling command, is gone
        case EACCES:
        case EPERM:
            return kPermissionDenied;
        default:
            return kDeviceIoError;
    }
}

}  // namespace qw::pc
