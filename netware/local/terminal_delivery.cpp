/*
 * Opens a user's terminal for writing and puts bytes on it without waiting, with each result given
 * as a Delivery. OpenTerminal goes from the record's line to path components, to a held directory
 * descriptor, then to OpenChecked, which checks the device before and after opening it.
 * CheckOpenedTerminal applies the same rules to a descriptor opened earlier. WriteNow counts on
 * the non-blocking mode set at opening, and DescribeFailure puts an outcome into words.
 */
#include "netware/local/terminal_delivery.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unique_fd/unique_fd.hpp"
#include "netware/local/terminal_device.hpp"

namespace qw::netware {
namespace {

Delivery Outcome(DeliveryOutcome outcome, int errnoValue = 0) {
    return {outcome, errnoValue};
}

// Call this directly after the failed call, before anything else can change errno. ELOOP is what
// O_NOFOLLOW gives for a symbolic link.
Delivery FromErrno() {
    const int error = errno;
    if (error == ENOENT) return Outcome(DeliveryOutcome::kNoSuchTerminal);
    if (error == ELOOP || error == ENOTDIR) return Outcome(DeliveryOutcome::kNotTerminal);
    return Outcome(DeliveryOutcome::kFailed, error);
}

// /dev/tty is the opener's own terminal and /dev/ptmx makes a new one: neither is the
// terminal of anyone logged in.
bool IsNoOnesTerminal(dev_t device) {
    return device == makedev(5, 0) || device == makedev(5, 2);
}

// The order decides which reason is told: mode 0600 on a terminal of another owner gives
// kNotOwner, not kRefused. With the right owner, mode 0600 gives kRefused to caller 1000, even on
// their own terminal, but kDelivered to caller 0.
Delivery CheckDevice(const struct stat& info, uid_t recipient, uid_t caller) {
    if (!S_ISCHR(info.st_mode) || IsNoOnesTerminal(info.st_rdev)) {
        return Outcome(DeliveryOutcome::kNotTerminal);
    }
    if (info.st_uid != recipient) return Outcome(DeliveryOutcome::kNotOwner);
    // As write and wall allow: the real root may break through a refusal, for urgent
    // notices; a privileged SEND run by anyone else may not.
    if ((info.st_mode & S_IWGRP) == 0 && caller != 0) {
        return Outcome(DeliveryOutcome::kRefused);
    }
    return Outcome(DeliveryOutcome::kDelivered);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    // An inode number can be used again once its file is gone, so the device number is compared
    // too.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

// Opens the checked device; the device is looked at once more through the descriptor, so
// a swap between the check and the open is caught.
Delivery OpenChecked(int directory, const char* name, uid_t recipient, uid_t caller,
                     UniqueFd& terminal, dev_t& device) {
    struct stat before {};
    if (fstatat(directory, name, &before, AT_SYMLINK_NOFOLLOW) != 0) return FromErrno();
    if (const Delivery check = CheckDevice(before, recipient, caller);
        check.outcome != DeliveryOutcome::kDelivered) {
        return check;
    }
    // O_NONBLOCK keeps both the open and later writes from waiting on the line; O_NOCTTY keeps the
    // terminal from becoming this process's controlling terminal.
    constexpr int kOpenFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    terminal = UniqueFd(openat(directory, name, kOpenFlags));
    struct stat after {};
    if (!terminal.Valid() || fstat(terminal.Get(), &after) != 0) return FromErrno();
    if (!SameFile(before, after)) return Outcome(DeliveryOutcome::kNotTerminal);
    device = after.st_rdev;
    return CheckDevice(after, recipient, caller);
}

}  // namespace

Delivery OpenTerminal(std::string_view line, uid_t recipient, uid_t caller, UniqueFd& terminal,
                      DeviceDirectories& directories, dev_t& device) {
    terminal.Reset();
    const auto components = DeviceComponents(line);
    if (!components) return Outcome(DeliveryOutcome::kBadLine);
    const int directory = directories.Holding(*components);
    if (directory < 0) return FromErrno();
    const Delivery opened =
        OpenChecked(directory, components->back().c_str(), recipient, caller, terminal, device);
    // The second check can fail with the descriptor already open; closing it here keeps the rule
    // that terminal is valid only with kDelivered.
    if (opened.outcome != DeliveryOutcome::kDelivered) terminal.Reset();
    return opened;
}

Delivery CheckOpenedTerminal(int terminal, uid_t recipient, uid_t caller) {
    struct stat info {};
    // fstat reads the mode as it is now, so a user who has refused messages since the opening gets
    // kRefused.
    if (fstat(terminal, &info) != 0) return FromErrno();
    return CheckDevice(info, recipient, caller);
}

std::optional<termios> LineModes(int terminal) {
    termios modes{};
    // A character device such as /dev/null can pass CheckDevice, but tcgetattr fails on it.
    if (tcgetattr(terminal, &modes) != 0) return std::nullopt;
    return modes;
}

bool ReadsUtf8(const termios& modes) {
    return (modes.c_iflag & IUTF8) != 0;
}

int TerminalColumns(int terminal) {
    winsize size{};
    return ioctl(terminal, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// bytes moves on with each partial write: of 100 bytes, 60 taken and then EAGAIN gives kBusy with
// 40 left, and a later call goes on from there. Empty bytes give kDelivered at once.
Delivery WriteNow(int terminal, std::string_view& bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(terminal, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Outcome(DeliveryOutcome::kBusy);
        } else {
            // A write of 0 sets no errno, so EIO stands in for it and the loop cannot spin.
            return Outcome(DeliveryOutcome::kFailed, written < 0 ? errno : EIO);
        }
    }
    return Outcome(DeliveryOutcome::kDelivered);
}

std::string DescribeFailure(const Delivery& delivery) {
    switch (delivery.outcome) {
        case DeliveryOutcome::kDelivered:
            return "delivered";
        case DeliveryOutcome::kBadLine:
            return "not a terminal name";
        case DeliveryOutcome::kNoSuchTerminal:
            return "no such terminal";
        case DeliveryOutcome::kNotTerminal:
            return "not a terminal";
        case DeliveryOutcome::kNotOwner:
            return "terminal belongs to someone else";
        case DeliveryOutcome::kRefused:
            return "messages refused";
        case DeliveryOutcome::kBusy:
            return "terminal not taking output";
        case DeliveryOutcome::kTooNarrow:
            return "terminal too narrow";
        case DeliveryOutcome::kFailed:
            return std::strerror(delivery.errnoValue);
    }
    return "unknown failure";
}

}  // namespace qw::netware
