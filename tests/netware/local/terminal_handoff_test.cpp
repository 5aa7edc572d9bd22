// The hand-over of opened terminals from the opener to the writer, over a socket pair in one
// process: every terminal arrives once, in order, with its own descriptor, past the number
// that may be on the way at once; what does not hold together is refused whole; a writer
// that is gone stops the opener without a signal.
#include "netware/local/terminal_handoff.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qw::netware {
namespace {

struct Pair {
    UniqueFd opener;
    UniqueFd writer;
};

Pair SocketPair() {
    int ends[2] = {-1, -1};
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

ino_t InodeOf(int fd) {
    struct stat info {};
    EXPECT_EQ(fstat(fd, &info), 0);
    return info.st_ino;
}

// Every third recipient failed to open; the others carry a pipe of their own.
TEST(TerminalHandoffTest, EveryTerminalArrivesOnceInOrderWithItsOwnDescriptor) {
    constexpr std::size_t kTerminals = 3 * TerminalSender::kMostInFlight;
    Pair ends = SocketPair();
    std::vector<UniqueFd> readEnds(kTerminals);
    std::vector<ino_t> sentInodes(kTerminals, 0);
    std::vector<std::size_t> batchSizes;
    std::vector<HandedTerminal> received;
    std::thread writer([&] {
        TerminalReceiver receiver(std::move(ends.writer), kTerminals);
        for (auto batch = receiver.Next(); batch && !batch->empty(); batch = receiver.Next()) {
            batchSizes.push_back(batch->size());
            for (HandedTerminal& one : *batch) received.push_back(std::move(one));
        }
        EXPECT_FALSE(receiver.Failed());
    });
    TerminalSender sender(std::move(ends.opener));
    for (std::size_t i = 0; i < kTerminals; ++i) {
        HandedTerminal one{static_cast<std::uint32_t>(i), {DeliveryOutcome::kRefused, 0}, 2, 0, {}};
        if (i % 3 != 0) {
            int pipeEnds[2] = {-1, -1};
            ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
            readEnds[i] = UniqueFd(pipeEnds[0]);
            one.terminal = UniqueFd(pipeEnds[1]);
            one.delivery = {DeliveryOutcome::kDelivered, 0};
            one.owner = static_cast<uid_t>(1000 + i);
            sentInodes[i] = InodeOf(one.terminal.Get());
        }
        ASSERT_TRUE(sender.Add(std::move(one)));
    }
    EXPECT_TRUE(sender.Finish());
    writer.join();

    ASSERT_EQ(received.size(), kTerminals);
    for (std::size_t i = 0; i < kTerminals; ++i) {
        const HandedTerminal& one = received[i];
        EXPECT_EQ(one.recipient, i);
        EXPECT_EQ(one.notes, 2);
        if (i % 3 == 0) {
            EXPECT_EQ(one.delivery.outcome, DeliveryOutcome::kRefused);
            EXPECT_FALSE(one.terminal.Valid());
        } else {
            EXPECT_EQ(one.delivery.outcome, DeliveryOutcome::kDelivered);
            EXPECT_EQ(one.owner, 1000 + i);
            ASSERT_TRUE(one.terminal.Valid());
            EXPECT_EQ(InodeOf(one.terminal.Get()), sentInodes[i]) << i;
        }
    }
    // The first goes alone, at once; then the batches grow to the largest.
    ASSERT_GE(batchSizes.size(), 2U);
    EXPECT_EQ(batchSizes.front(), 1U);
    EXPECT_EQ(*std::max_element(batchSizes.begin(), batchSizes.end()),
              TerminalSender::kLargestBatch);
}

struct ForgedCase {
    const char* label;
    std::vector<WireTerminal> items;
    int descriptors;         // sent along
    std::size_t extraBytes;  // a torn item
};

// Sends what a faulty opener might, and what the writer then makes of it.
std::optional<std::vector<HandedTerminal>> ReceiveForged(const ForgedCase& c) {
    Pair ends = SocketPair();
    std::vector<char> bytes(c.items.size() * sizeof(WireTerminal) + c.extraBytes, 0);
    if (!c.items.empty())
        std::memcpy(bytes.data(), c.items.data(), c.items.size() * sizeof(WireTerminal));
    iovec data{bytes.data(), bytes.size()};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    std::vector<UniqueFd> sent;
    alignas(cmsghdr) char rights[CMSG_SPACE(4 * sizeof(int))] = {};
    if (c.descriptors > 0) {
        std::vector<int> fds;
        for (int i = 0; i < c.descriptors; ++i) {
            sent.emplace_back(dup(STDERR_FILENO));
            fds.push_back(sent.back().Get());
        }
        message.msg_control = rights;
        message.msg_controllen = CMSG_SPACE(fds.size() * sizeof(int));
        cmsghdr* part = CMSG_FIRSTHDR(&message);
        part->cmsg_level = SOL_SOCKET;
        part->cmsg_type = SCM_RIGHTS;
        part->cmsg_len = CMSG_LEN(fds.size() * sizeof(int));
        std::memcpy(CMSG_DATA(part), fds.data(), fds.size() * sizeof(int));
    }
    EXPECT_EQ(sendmsg(ends.opener.Get(), &message, 0), static_cast<ssize_t>(bytes.size()));
    TerminalReceiver receiver(std::move(ends.writer), 4);
    std::optional<std::vector<HandedTerminal>> batch = receiver.Next();
    EXPECT_EQ(receiver.Failed(), !batch.has_value());
    return batch;
}

TEST(TerminalHandoffTest, WhatDoesNotHoldTogetherIsRefusedWhole) {
    constexpr auto kDelivered = static_cast<std::int32_t>(DeliveryOutcome::kDelivered);
    constexpr auto kRefused = static_cast<std::int32_t>(DeliveryOutcome::kRefused);
    const WireTerminal delivered{0, kDelivered, 0, 1000, 0, 1};
    const WireTerminal refused{1, kRefused, 0, 1000, 0, 0};
    const std::vector<ForgedCase> cases = {
        {"a torn item", {delivered}, 1, 3},
        {"an outcome there is none of", {{0, 99, 0, 0, 0, 0}}, 0, 0},
        {"a negative outcome", {{0, -1, 0, 0, 0, 0}}, 0, 0},
        {"a recipient beyond the list", {{4, kRefused, 0, 0, 0, 0}}, 0, 0},
        {"delivered without its descriptor", {delivered, refused}, 0, 0},
        {"a descriptor for a failure", {{1, kRefused, 0, 0, 0, 1}}, 1, 0},
        {"more descriptors than terminals", {delivered}, 2, 0},
    };
    for (const ForgedCase& c : cases) {
        EXPECT_FALSE(ReceiveForged(c).has_value()) << c.label;
    }
    // The same, well formed, is taken.
    const auto good = ReceiveForged({"well formed", {delivered, refused}, 1, 0});
    ASSERT_TRUE(good.has_value());
    ASSERT_EQ(good->size(), 2U);
    EXPECT_TRUE((*good)[0].terminal.Valid());
    EXPECT_FALSE((*good)[1].terminal.Valid());
}

// A writer gone midway: the opener learns it from the socket (no SIGPIPE ends this test's
// process) and adds nothing more.
TEST(TerminalHandoffTest, AWriterGoneStopsTheOpenerWithoutASignal) {
    Pair ends = SocketPair();
    ends.writer.Reset();
    TerminalSender sender(std::move(ends.opener));
    bool taken = true;
    for (std::size_t i = 0; i < 4 && taken; ++i) {
        taken =
            sender.Add({static_cast<std::uint32_t>(i), {DeliveryOutcome::kRefused, 0}, 0, 0, {}});
    }
    EXPECT_FALSE(taken);
    EXPECT_FALSE(sender.Add({4, {DeliveryOutcome::kRefused, 0}, 0, 0, {}}));
    EXPECT_FALSE(sender.Finish());
}

}  // namespace
}  // namespace qw::netware
