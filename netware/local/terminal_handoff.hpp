// Installed setgid, SEND delivers in two processes: this one holds the tty group and only
// opens terminals; a child that has given every group privilege up for good before anything
// else only writes. The opened terminals go to the writer over a socket as they are opened,
// a few at first so that the first is written at once, so neither process ever writes while
// it holds the group nor opens after giving it up.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/unique_fd/unique_fd.hpp"
#include "netware/local/group_privilege.hpp"
#include "netware/local/terminal_delivery.hpp"

namespace qw::netware {

// One recipient's terminal as the opener hands it over: how its opening went, and the open
// terminal when it went well.
struct HandedTerminal {
    std::uint32_t recipient = 0;  // the caller's index of the recipient
    Delivery delivery;
    std::uint8_t notes = 0;  // the caller's own flags, carried as they are
    uid_t owner = 0;         // the account the terminal was opened for
    UniqueFd terminal;       // valid exactly when delivery is kDelivered
};

// One terminal as it goes over the socket; its descriptor, if any, rides in the same message
// (a batch: one message of these, the descriptors in their order).
struct WireTerminal {
    std::uint32_t recipient = 0;
    std::int32_t outcome = 0;
    std::int32_t errnoValue = 0;
    std::uint32_t owner = 0;
    std::uint8_t notes = 0;
    std::uint8_t hasTerminal = 0;
    std::array<std::uint8_t, 2> unused{};
};

// The opener's end: terminals go out in batches that grow from one to kLargestBatch, and no
// more than kMostInFlight wait for the writer at once (descriptors in flight count against
// the sender's limit of open files).
class TerminalSender {
  public:
    static constexpr std::size_t kLargestBatch = 32;
    static constexpr std::size_t kMostInFlight = 128;

    explicit TerminalSender(UniqueFd socket) : socket_(std::move(socket)) {}
    // False once the writer is gone; nothing more is sent then.
    bool Add(HandedTerminal terminal);
    // Sends what is left and tells the writer there is no more.
    bool Finish();

  private:
    bool SendBatch();
    bool WaitForRoom(std::size_t wanted);

    UniqueFd socket_;
    std::vector<HandedTerminal> batch_;
    std::size_t batchSize_ = 1;
    std::size_t inFlight_ = 0;
    bool writerGone_ = false;
};

// The writer's end.
class TerminalReceiver {
  public:
    // recipients: how many there are; an index beyond is not trusted.
    TerminalReceiver(UniqueFd socket, std::size_t recipients)
        : socket_(std::move(socket)), recipients_(recipients) {}
    // The next batch; an empty one once the opener has sent all; nothing when what came
    // cannot be trusted (or the socket failed).
    std::optional<std::vector<HandedTerminal>> Next();
    // Something came that could not be trusted, or the socket failed.
    bool Failed() const { return failed_; }

  private:
    UniqueFd socket_;
    std::size_t recipients_;
    bool failed_ = false;
};

enum class HandoffResult {
    kReachedSomeone,
    kReachedNobody,
    kFailed,  // the writer did not finish its work, or the group could not be given up
};

// Runs writeAll in a child process that first gives the group up for good, and openAll
// here, which raises the group around its opening; the group is given up for good here
// too once all are open. The answer is the writer's (true: someone got the message),
// or kFailed, said on standard error.
HandoffResult OpenHereWriteApart(
    GroupPrivilege& privilege, std::size_t recipients,
    const std::function<void(TerminalSender&, bool groupHeld)>& openAll,
    const std::function<bool(TerminalReceiver&)>& writeAll);

}  // namespace qw::netware
