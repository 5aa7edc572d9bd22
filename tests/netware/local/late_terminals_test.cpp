// Terminals set aside while the others are written: finished together within the bound, and
// a full set finished before another joins.
#include "netware/local/late_terminals.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/eventually.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/pty_pair.hpp"

namespace qw::netware {

// Where GoogleTest finds it, so a case shows its outcome by name.
void PrintTo(DeliveryOutcome outcome, std::ostream* os) {
    switch (outcome) {
        case DeliveryOutcome::kDelivered:
            *os << "delivered";
            return;
        case DeliveryOutcome::kBadLine:
            *os << "bad line";
            return;
        case DeliveryOutcome::kNoSuchTerminal:
            *os << "no such terminal";
            return;
        case DeliveryOutcome::kNotTerminal:
            *os << "not a terminal";
            return;
        case DeliveryOutcome::kNotOwner:
            *os << "not the owner";
            return;
        case DeliveryOutcome::kRefused:
            *os << "refused";
            return;
        case DeliveryOutcome::kBusy:
            *os << "busy";
            return;
        case DeliveryOutcome::kTooNarrow:
            *os << "too narrow";
            return;
        case DeliveryOutcome::kFailed:
            *os << "failed";
            return;
    }
}

}  // namespace qw::netware

namespace qw::test {
namespace {

using netware::Delivery;
using netware::DeliveryOutcome;
using netware::LateTerminals;

struct LateCase {
    const char* name;
    int terminals;  // each with its output stopped when it is set aside
    std::size_t mostWaiting;
    bool letGo;                    // the output let go while they are being finished
    DeliveryOutcome outcome;       // of every one
    std::size_t settledByTheAdds;  // finished already as the last one joined
};

void PrintTo(const LateCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class LateTerminalsTest : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateTerminalsTest, FinishedWithinTheBoundOrReportedBusy) {
    const LateCase& c = GetParam();
    const std::string bytes = "late copy\r\n";
    std::vector<std::unique_ptr<PtyPair>> terminals;
    std::map<std::size_t, DeliveryOutcome> settled;
    // Let go, they are given all the time a busy machine needs; else a short bound.
    const auto bound = c.letGo
                           ? std::chrono::milliseconds(static_cast<int>(kPatienceSeconds * 1000))
                           : std::chrono::milliseconds(100);
    LateTerminals late([&](std::size_t place, const Delivery& d) { settled[place] = d.outcome; },
                       bound, c.mostWaiting);
    for (int i = 0; i < c.terminals; ++i) {
        terminals.push_back(std::make_unique<PtyPair>());
        terminals.back()->StopOutput(true);
        UniqueFd fd(open(terminals.back()->Path().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK));
        ASSERT_TRUE(fd.Valid());
        late.Add(static_cast<std::size_t>(i), std::move(fd), bytes);
    }
    EXPECT_EQ(settled.size(), c.settledByTheAdds);
    std::thread letGo;
    if (c.letGo) {
        letGo = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (auto& terminal : terminals) terminal->StopOutput(false);
        });
    }
    late.Finish();
    if (letGo.joinable()) letGo.join();
    ASSERT_EQ(settled.size(), static_cast<std::size_t>(c.terminals));
    for (int i = 0; i < c.terminals; ++i) {
        const auto place = static_cast<std::size_t>(i);
        EXPECT_EQ(settled[place], c.outcome) << i;
        terminals[place]->StopOutput(false);
        EXPECT_EQ(terminals[place]->Received(), c.letGo ? bytes : "") << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, LateTerminalsTest,
    ::testing::Values(LateCase{"StoppedThroughout", 2, 256, false, DeliveryOutcome::kBusy, 0},
                      LateCase{"LetGoWhileWaiting", 2, 256, true, DeliveryOutcome::kDelivered, 0},
                      LateCase{"AFullSetFinishedFirst", 3, 2, false, DeliveryOutcome::kBusy, 2}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
