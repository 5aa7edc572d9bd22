// Putting bytes on a user's terminal the careful way: the device must be a terminal under
// /dev owned by that user and open to messages, and a stopped terminal does not stall us.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "netware/terminal_device.hpp"
#include "platform/unique_fd/unique_fd.hpp"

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

// How long a terminal whose output is stopped may hold up the delivery.
inline constexpr int kWriteTimeoutMs = 2000;

// Opens the terminal a record's line names for writing, after every check; the outcome
// says why not.
Delivery OpenTerminal(std::string_view line, uid_t recipient, UniqueFd& terminal);
// The same through directories already opened, for many terminals in a row; device is the
// opened terminal's device number.
Delivery OpenTerminal(std::string_view line, uid_t recipient, UniqueFd& terminal,
                      DeviceDirectories& directories, dev_t& device);

// The checks once more on a terminal opened elsewhere (and handed over): still that user's
// terminal device, still open to messages.
Delivery CheckOpenedTerminal(int terminal, uid_t recipient);

// Writes all the bytes to an opened terminal.
Delivery WriteToTerminal(int terminal, std::string_view bytes);

// The terminal's columns; 0 when it does not say.
int TerminalColumns(int terminal);

// Whether the terminal's line discipline reads UTF-8 (the IUTF8 input flag, which UTF-8
// terminals, sshd for a UTF-8 client and the Linux console in Unicode mode set).
bool LineReadsUtf8(int terminal);

Delivery DeliverToTerminal(std::string_view line, uid_t recipient, std::string_view bytes);

// Why a delivery did not happen, for the report ("messages refused", ...).
std::string DescribeFailure(const Delivery& delivery);

}  // namespace qw::netware
