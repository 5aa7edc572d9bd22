// Putting bytes on a user's terminal the careful way: the device must be a terminal under
// /dev owned by that user and open to messages, and never waiting on it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd/unique_fd.hpp"
#include "netware/local/terminal_device.hpp"

namespace qw::netware {

enum class DeliveryOutcome {
    kDelivered,
    kBadLine,         // the record's terminal line is no plain device name
    kNoSuchTerminal,  // nothing of that name under /dev
    kNotTerminal,     // something other than a terminal device
    kNotOwner,        // the terminal belongs to someone else
    kRefused,         // the owner refuses messages (no group write permission)
    kBusy,            // the terminal did not take the bytes in time
    kTooNarrow,       // too few columns to show a message safely
    kFailed,          // the system refused; see errnoValue
};

struct Delivery {
    DeliveryOutcome outcome = DeliveryOutcome::kFailed;
    int errnoValue = 0;
};

// How long, beyond the time to reach every other terminal, the terminals that did not take
// their copy at once (output stopped, or a full buffer) may take to take it.
inline constexpr int kLateTerminalsMs = 2000;

// Opens the terminal a record's line names for writing, after every check but whether it
// is a terminal, which its writer learns from the line's modes (LineModes); the outcome
// says why not. directories are kept for many terminals in a row; device is the opened
// terminal's device number; caller is the real user id, which decides on refusals.
Delivery OpenTerminal(std::string_view line, uid_t recipient, uid_t caller, UniqueFd& terminal,
                      DeviceDirectories& directories, dev_t& device);

// The checks once more on a terminal opened elsewhere (and handed over): still that user's
// character device, still open to messages.
Delivery CheckOpenedTerminal(int terminal, uid_t recipient, uid_t caller);

// The line's modes; nothing when the descriptor is no terminal (one call tells both).
std::optional<termios> LineModes(int terminal);

// Whether the line discipline reads UTF-8 (the IUTF8 input flag, which UTF-8 terminals,
// sshd for a UTF-8 client and the Linux console in Unicode mode set).
bool ReadsUtf8(const termios& modes);

// The terminal's columns; 0 when it does not say.
int TerminalColumns(int terminal);

// Writes what the terminal takes now, without waiting: kDelivered once all went, kBusy
// with what it did not take left in bytes, or the failure.
Delivery WriteNow(int terminal, std::string_view& bytes);

// Why a delivery did not happen, for the report ("messages refused", ...).
std::string DescribeFailure(const Delivery& delivery);

}  // namespace qw::netware
