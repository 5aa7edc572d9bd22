/*
 * Opens a raw pseudo-terminal pair, changes the slave's settings on request, and collects from the
 * master what was written to the slave. The constructor must finish every step before the other
 * methods can work, and any failed system call throws. Received relies on both descriptors: it
 * writes a marker to the slave, reads the master up to it, and carries any surplus over to its
 * next call.
 */
#include "tests/support/pty_pair.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>

namespace qw::test {
namespace {

// Holds an ESC, which SEND never lets through, so it cannot be mistaken for delivered text.
constexpr std::string_view kMarker = "\x1b<end of test output>\x1b";
// An upper bound only: the marker is there at once on an idle machine.
constexpr int kMarkerWaitMs = 60000;

// The system calls stand inside the condition at each use, so they run as part of the check; what
// names the step in the exception.
void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

}  // namespace

PtyPair::PtyPair() {
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_CLOEXEC
    // keeps it out of programs the test executes.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    Require(master_ >= 0, "posix_openpt");
    // The slave cannot be opened until it has been granted and unlocked, so this precedes the open
    // below.
    Require(grantpt(master_) == 0 && unlockpt(master_) == 0, "grantpt/unlockpt");
    const char* name = ptsname(master_);
    Require(name != nullptr, "ptsname");
    slavePath_ = name;
    slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    Require(slave_ >= 0, "opening the slave");
    termios settings{};
    Require(tcgetattr(slave_, &settings) == 0, "tcgetattr");
    cfmakeraw(&settings);
    // cfmakeraw leaves IUTF8 as it was, so it is cleared separately to give a known start.
    settings.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
    Require(tcsetattr(slave_, TCSANOW, &settings) == 0, "tcsetattr");
    AllowMessages(true);
}

PtyPair::~PtyPair() {
    close(slave_);
    close(master_);
}

std::string PtyPair::Line() const {
    return slavePath_.substr(std::string_view("/dev/").size());
}

void PtyPair::AllowMessages(bool allow) {
    Require(chmod(slavePath_.c_str(), allow ? 0620 : 0600) == 0, "chmod of the slave");
}

void PtyPair::GiveTo(uid_t owner) {
    // A group of -1 leaves the group unchanged, which the group write bit of AllowMessages depends
    // on.
    Require(chown(slavePath_.c_str(), owner, static_cast<gid_t>(-1)) == 0, "chown of the slave");
}

void PtyPair::SetColumns(int columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    Require(ioctl(master_, TIOCSWINSZ, &size) == 0, "setting the window size");
}

// Reads the settings first and changes the one flag, so the raw mode set by the constructor stays.
void PtyPair::SetUtf8(bool utf8) {
    termios settings{};
    Require(tcgetattr(slave_, &settings) == 0, "tcgetattr");
    if (utf8) {
        settings.c_iflag |= IUTF8;
    } else {
        settings.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
    }
    Require(tcsetattr(slave_, TCSANOW, &settings) == 0, "tcsetattr");
}

// Received writes its marker to this same slave, so output has to be started again before calling
// it.
void PtyPair::StopOutput(bool stop) {
    Require(tcflow(slave_, stop ? TCOOFF : TCOON) == 0, "tcflow");
}

std::string PtyPair::Received() {
    Require(write(slave_, kMarker.data(), kMarker.size()) == static_cast<ssize_t>(kMarker.size()),
            "writing the marker");
    std::string received = std::move(afterMarker_);
    afterMarker_.clear();
    // The whole text is searched after each read, because the marker may arrive split over two
    // reads.
    while (received.find(kMarker) == std::string::npos) {
        pollfd readable{master_, POLLIN, 0};
        // The limit applies to each wait, not to the whole call.
        Require(poll(&readable, 1, kMarkerWaitMs) == 1, "waiting for the terminal's output");
        char buffer[4096];
        const ssize_t got = read(master_, buffer, sizeof buffer);
        Require(got > 0, "reading the master");
        received.append(buffer, static_cast<std::size_t>(got));
    }
    // With "abc", the marker and "de" read, "abc" is returned and "de" is kept.
    const std::size_t marker = received.find(kMarker);
    // Output written just after the marker came in the same read: the next call's.
    afterMarker_ = received.substr(marker + kMarker.size());
    received.resize(marker);
    return received;
}

}  // namespace qw::test
