/*
 * Splits the work between a process that may hold the group and opens terminals, and a forked
 * writer that gives the group up first. OpenHereWriteApart runs openAll with a TerminalSender here
 * and writeAll with a TerminalReceiver in the child. Records travel over a socket pair in batches,
 * with the open descriptors attached as SCM_RIGHTS, and the writer answers each batch with a count
 * that limits how many are on the way. Finish ends the stream, and the child's exit status then
 * tells whether anyone was reached.
 */
#include "netware/local/terminal_handoff.hpp"

#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "base/process/forked_child.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kBatchBytes = TerminalSender::kLargestBatch * sizeof(WireTerminal);
// Room for one descriptor per terminal of a full batch; with less, the kernel would cut the rights
// short and Next would fail on MSG_CTRUNC.
constexpr std::size_t kRightsBytes = CMSG_SPACE(TerminalSender::kLargestBatch * sizeof(int));

// The writer's exit statuses beside 0 (someone reached) and 1 (nobody reached).
constexpr int kWriterBroken = 2;

// Counts on kDelivered being the first enumerator and kFailed the last, so a new outcome belongs
// between them.
bool ValidOutcome(std::int32_t outcome) {
    return outcome >= static_cast<std::int32_t>(DeliveryOutcome::kDelivered) &&
           outcome <= static_cast<std::int32_t>(DeliveryOutcome::kFailed);
}

// The descriptors a message carried, owned at once so that none is left open on a refusal.
std::vector<UniqueFd> TakeRights(msghdr& message) {
    std::vector<UniqueFd> taken;
    for (cmsghdr* part = CMSG_FIRSTHDR(&message); part != nullptr;
         part = CMSG_NXTHDR(&message, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS) continue;
        // cmsg_len counts the header too: where CMSG_LEN(0) is 16 and int takes 4 bytes, a length
        // of 28 means (28 - 16) / 4 = 3 descriptors.
        const std::size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(part) + i * sizeof(int), sizeof fd);
            taken.emplace_back(fd);
        }
    }
    return taken;
}

void SayWriterFailed(int waitStatus, bool writerGoneEarly) {
    std::cerr << "SEND: the process writing to the terminals ";
    // The signal is named first, since a killed writer also makes the sender find it gone. A
    // negative status is no wait status, so the macros must not see it.
    if (waitStatus >= 0 && WIFSIGNALED(waitStatus)) {
        std::cerr << "was ended by signal " << WTERMSIG(waitStatus) << " ("
                  << strsignal(WTERMSIG(waitStatus)) << ")";
    } else if (writerGoneEarly) {
        std::cerr << "stopped taking them";
    } else {
        std::cerr << "failed";
    }
    std::cerr << "; not every terminal may have the message\n";
}

int RunWriter(GroupPrivilege& privilege, UniqueFd socket, std::size_t recipients,
              const std::function<bool(TerminalReceiver&)>& writeAll) {
    // Before anything else: this process never holds the group.
    if (!privilege.DropForGood()) return kWriterBroken;
    TerminalReceiver receiver(std::move(socket), recipients);
    const bool reached = writeAll(receiver);
    // Flushed before the test below, so that a report line that could not be written still counts
    // as a failure.
    std::cout.flush();
    return receiver.Failed() || !std::cout ? kWriterBroken : (reached ? 0 : 1);
}

}  // namespace

bool TerminalSender::Add(HandedTerminal terminal) {
    if (writerGone_) return false;
    batch_.push_back(std::move(terminal));
    if (batch_.size() < batchSize_) return true;
    // A full batch of 4 makes the next one 8, up to kLargestBatch, which the fixed arrays in
    // SendBatch are sized for.
    batchSize_ = std::min(batchSize_ * 2, kLargestBatch);
    return SendBatch();
}

bool TerminalSender::Finish() {
    const bool sent = batch_.empty() || SendBatch();
    // Closes the sending side only: the receiver reads 0 bytes and takes that as the end, while
    // its counts can still come back.
    shutdown(socket_.Get(), SHUT_WR);
    return sent && !writerGone_;
}

// The writer says how many it took out of each batch; waiting for that bounds what is on
// the way without polling.
bool TerminalSender::WaitForRoom(std::size_t wanted) {
    // With a limit of 100, 90 on the way and 20 wanted, this waits until at least 10 are taken.
    // wanted must not exceed the limit itself, or no count could ever make room.
    while (!writerGone_ && inFlight_ + wanted > kMostInFlight) {
        std::uint32_t taken = 0;
        const ssize_t got = recv(socket_.Get(), &taken, sizeof taken, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got != static_cast<ssize_t>(sizeof taken)) {
            writerGone_ = true;
        } else {
            // The smaller of the two is taken off, so a count above inFlight_ gives 0 instead of
            // wrapping round.
            inFlight_ -= std::min<std::size_t>(taken, inFlight_);
        }
    }
    return !writerGone_;
}

bool TerminalSender::SendBatch() {
    if (!WaitForRoom(batch_.size())) {
        batch_.clear();
        return false;
    }
    std::array<WireTerminal, kLargestBatch> wire{};
    std::array<int, kLargestBatch> fds{};
    // Descriptors are packed without gaps: if the second of three terminals failed, hasTerminal is
    // 1, 0, 1 and the third terminal's descriptor is fds[1]. Next pairs them up again by the same
    // order.
    std::size_t fdCount = 0;
    for (std::size_t i = 0; i < batch_.size(); ++i) {
        const HandedTerminal& one = batch_[i];
        const bool hasTerminal = one.terminal.Valid();
        wire[i] = WireTerminal{one.recipient,
                               static_cast<std::int32_t>(one.delivery.outcome),
                               one.delivery.errnoValue,
                               one.owner,
                               one.notes,
                               static_cast<std::uint8_t>(hasTerminal ? 1 : 0)};
        if (hasTerminal) fds[fdCount++] = one.terminal.Get();
    }
    iovec bytes{wire.data(), batch_.size() * sizeof(WireTerminal)};
    alignas(cmsghdr) std::array<char, kRightsBytes> rights{};
    msghdr message{};
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    if (fdCount > 0) {
        message.msg_control = rights.data();
        // The buffer length includes the padding after the data, but cmsg_len below must not, as
        // the number of descriptors is worked out from it.
        message.msg_controllen = CMSG_SPACE(fdCount * sizeof(int));
        cmsghdr* part = CMSG_FIRSTHDR(&message);
        part->cmsg_level = SOL_SOCKET;
        part->cmsg_type = SCM_RIGHTS;
        part->cmsg_len = CMSG_LEN(fdCount * sizeof(int));
        std::memcpy(CMSG_DATA(part), fds.data(), fdCount * sizeof(int));
    }
    ssize_t sent = 0;
    do {
        // A writer that is gone must not take this process with it (SIGPIPE).
        sent = sendmsg(socket_.Get(), &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(bytes.iov_len)) writerGone_ = true;
    inFlight_ += batch_.size();
    batch_.clear();  // this process's copies: the writer has its own
    return !writerGone_;
}

// Nothing means a broken handoff, and stays so for later calls; an empty batch means the opener
// has finished. Callers may stop on either, as RunWriter asks Failed() afterwards.
std::optional<std::vector<HandedTerminal>> TerminalReceiver::Next() {
    if (failed_) return std::nullopt;
    std::array<WireTerminal, TerminalSender::kLargestBatch> wire{};
    alignas(cmsghdr) std::array<char, kRightsBytes> rights{};
    iovec bytes{wire.data(), kBatchBytes};
    msghdr message{};
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    message.msg_control = rights.data();
    message.msg_controllen = rights.size();
    ssize_t got = 0;
    do {
        got = recvmsg(socket_.Get(), &message, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got == 0) return std::vector<HandedTerminal>{};
    // Taken before the checks, so that a refused message still has its descriptors closed. The
    // count below means nothing when got is negative, and is used only after that case has
    // returned.
    std::vector<UniqueFd> fds = got > 0 ? TakeRights(message) : std::vector<UniqueFd>{};
    const auto count = static_cast<std::size_t>(got) / sizeof(WireTerminal);
    if (got < 0 || (message.msg_flags & (MSG_CTRUNC | MSG_TRUNC)) != 0 ||
        static_cast<std::size_t>(got) % sizeof(WireTerminal) != 0) {
        failed_ = true;
        return std::nullopt;
    }
    const auto taken = static_cast<std::uint32_t>(count);
    // Said at once, so the opener goes on while these are written. An opener gone by now
    // has sent all it will; these are still written.
    send(socket_.Get(), &taken, sizeof taken, MSG_NOSIGNAL);
    std::vector<HandedTerminal> batch;
    batch.reserve(count);
    std::size_t nextFd = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const WireTerminal& one = wire[i];
        const bool delivered =
            one.outcome == static_cast<std::int32_t>(DeliveryOutcome::kDelivered);
        // The recipient number later indexes the recipients list, so it must be in range. A
        // descriptor must come with kDelivered and with no other outcome, or the pairing by order
        // would slip.
        if (!ValidOutcome(one.outcome) || one.recipient >= recipients_ ||
            (one.hasTerminal != 0) != delivered || (delivered && nextFd >= fds.size())) {
            failed_ = true;
            return std::nullopt;
        }
        HandedTerminal terminal{one.recipient,
                                {static_cast<DeliveryOutcome>(one.outcome), one.errnoValue},
                                one.notes,
                                one.owner,
                                {}};
        if (delivered) terminal.terminal = std::move(fds[nextFd++]);
        batch.push_back(std::move(terminal));
    }
    if (nextFd != fds.size()) {
        failed_ = true;
        return std::nullopt;
    }
    return batch;
}

HandoffResult OpenHereWriteApart(GroupPrivilege& privilege, std::size_t recipients,
                                 const std::function<void(TerminalSender&, bool)>& openAll,
                                 const std::function<bool(TerminalReceiver&)>& writeAll) {
    std::optional<base::SocketEnds> ends = base::PacketSockets();
    const pid_t writer = !ends ? -1 : base::RunInChild([&] {
        // Were this copy kept, the writer would hold its own peer open and never see the end if
        // the opener died.
        ends->parent.Reset();
        return RunWriter(privilege, std::move(ends->child), recipients, writeAll);
    });
    if (writer < 0) {
        std::cerr << "SEND: cannot start the writing process: " << std::strerror(errno) << "\n";
        privilege.DropForGood();
        return HandoffResult::kFailed;
    }
    UniqueFd openerEnd = std::move(ends->parent);
    // With the child's end closed here, recv in WaitForRoom returns once the writer is gone
    // instead of waiting for ever.
    ends->child.Reset();
    TerminalSender sender(std::move(openerEnd));
    // Runs even when the group could not be raised: openAll is told so and can still report each
    // recipient.
    openAll(sender, privilege.Raise());
    // Given up for good before the last batch goes, and before any wait.
    const bool dropped = privilege.Lower() && privilege.DropForGood();
    // Must come before AwaitChild: the writer reads until the stream ends, so waiting first would
    // leave both processes stuck.
    const bool allHanded = sender.Finish();
    const int waitStatus = base::AwaitChild(writer);
    if (!dropped) std::cerr << "SEND: cannot give up the tty group\n";
    // Statuses 0 and 1 are the writer's own answers; kWriterBroken, a signal or a failed wait all
    // count as not finished.
    const bool writerFinished = waitStatus >= 0 && WIFEXITED(waitStatus) &&
                                (WEXITSTATUS(waitStatus) == 0 || WEXITSTATUS(waitStatus) == 1);
    if (!writerFinished || !allHanded) {
        SayWriterFailed(waitStatus, !allHanded);
        return HandoffResult::kFailed;
    }
    if (!dropped) return HandoffResult::kFailed;
    return WEXITSTATUS(waitStatus) == 0 ? HandoffResult::kReachedSomeone
                                        : HandoffResult::kReachedNobody;
}

}  // namespace qw::netware
