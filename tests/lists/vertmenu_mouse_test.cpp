// The mouse in a list window: clicks, double clicks, drags, the scroll bar, the right
// button, presses outside, and the clock read only while timing matters.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/lists/list_test.hpp"
#include "tests/support/keystroke_printer.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

using pc::HeadlessHost;

// Ten items from (3, 5): items on rows 4..13 (item = row - 3), L = 5, R = 18.
// A hundred items from (4, 1) with lastRow 24: rows 5..23, scroll bar in column 14.
class MouseTest : public ListTest {
  protected:
    // Opening also takes the first scripted step, so a press queued beforehand has already acted
    // when this returns. Fill the script before the call.
    void OpenTen() {
        items = NumberedItems(10);
        current = 1;
        Open(3, 5);
    }
    void OpenHundred() {
        items = NumberedItems(100);
        lastRow = 24;
        current = 1;
        Open(4, 1);
    }
    // Reads the number off the screen: "Item 019" starts in column 3, so its digits stand in
    // columns 8 to 10 of the first item row. This fits only the window placed by OpenHundred; with
    // ten items, row 5 holds item 2 and the text starts elsewhere.
    int FirstShown() const { return std::stoi(TextAt(5, 8, 3)); }
    int PressesPending() const { return machine().mouse.presses[0].count; }
};

TEST_F(MouseTest, PressSelectsAndDragFollowsThePointer) {
    // Each poll takes one step, the opening call the first: row 5 is item 2, row 10 item 7, row 12
    // item 9. The release changes nothing more, and since a single click only selects, key stays
    // empty and mode stays 3.
    host().Press(5, 10).MoveTo(10, 12).MoveTo(12, 10).Release(12, 10);
    OpenTen();
    EXPECT_EQ(current, 2);
    Poll();
    EXPECT_EQ(current, 7);
    EXPECT_EQ(BarRow(4, 13, 6), 10);
    Poll();
    EXPECT_EQ(current, 9);
    Poll();
    EXPECT_EQ(current, 9);
    EXPECT_EQ(key, "");
    EXPECT_EQ(mode, 3);
}

TEST_F(MouseTest, DraggingOverASeparatorKeepsTheLastItem) {
    host().Press(5, 10).MoveTo(6, 10).MoveTo(7, 10).Release(7, 10);
    items = NumberedItems(10);
    items[3] = "-";
    Open(3, 5);
    Poll();
    EXPECT_EQ(current, 2);
    Poll();
    EXPECT_EQ(current, 4);
}

TEST_F(MouseTest, PressAndReleaseSeenTogetherStillSelect) {
    host()
        .Then([](pc::Machine& m) {
            // All three calls run in a single script step, so the list never sees the button down
            // and has to learn of the press afterwards.
            m.mouse.HostMoveToCell(9, 10);
            m.mouse.HostButton(1, true);
            m.mouse.HostButton(1, false);
        })
        .Idle(0.05);
    OpenTen();
    EXPECT_EQ(current, 6);
}

// RunModal returns only with a key, so a case that must not count as a double click ends its
// script with Esc and expects "\x1b"; "\r" means the clicks made the choice. The current item
// shows which clicks still selected: rows 7 and 9 in turn leave item 6.
struct ClickCase {
    const char* name;
    std::function<void(HeadlessHost&)> script;
    std::string key;
    int current;
};
void PrintTo(const ClickCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class ClickTest : public MouseTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, DoubleClickIsTwoReleasesOnOneItemWithinHalfASecond) {
    items = NumberedItems(10);
    items[8] = "-";  // row 11
    GetParam().script(host());
    current = 1;
    RunModal(3, 5);
    EXPECT_EQ(key, GetParam().key);
    EXPECT_EQ(current, GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ClickTest,
    ::testing::Values(
        ClickCase{"Quick", [](HeadlessHost& h) { h.Click(7, 8).Click(7, 8); }, "\r", 4},
        ClickCase{"WithinHalfASecond", [](HeadlessHost& h) { h.Click(7, 8).Idle(0.4).Click(7, 8); },
                  "\r", 4},
        ClickCase{"TooSlow",
                  [](HeadlessHost& h) { h.Click(7, 8).Idle(0.6).Click(7, 8).Key(pc::keys::Esc); },
                  "\x1b", 4},
        ClickCase{"OnTwoItems",
                  [](HeadlessHost& h) { h.Click(7, 8).Click(9, 8).Key(pc::keys::Esc); }, "\x1b", 6},
        ClickCase{"OnASeparator",
                  [](HeadlessHost& h) { h.Click(11, 8).Click(11, 8).Key(pc::keys::Esc); }, "\x1b",
                  1},
        ClickCase{"BothClicksInOneBurst",
                  [](HeadlessHost& h) {
                      // Two full clicks inside one step leave no time between them to measure: the
                      // button is up before and after, yet Enter for item 4 has to come back.
                      h.Then([](pc::Machine& m) {
                           m.mouse.HostMoveToCell(7, 8);
                           for (int i = 0; i < 2; ++i) {
                               m.mouse.HostButton(1, true);
                               m.mouse.HostButton(1, false);
                           }
                       }).Idle(0.05);
                  },
                  "\r", 4},
        ClickCase{"ReleaseAndSecondPressTogether",
                  [](HeadlessHost& h) {
                      // The button is down both before and after this step. The release in between
                      // has to be noticed, or the last one would pass for the end of one long
                      // click.
                      h.Press(7, 8)
                          .Then([](pc::Machine& m) {
                              m.mouse.HostButton(1, false);
                              m.mouse.HostButton(1, true);
                          })
                          .Idle(0.05)
                          .Release(7, 8);
                  },
                  "\r", 4},
        ClickCase{"OnTheFrameRow",
                  [](HeadlessHost& h) { h.Click(3, 8).Click(3, 8).Key(pc::keys::Esc); }, "\x1b",
                  1}),
    CaseName{});

TEST_F(MouseTest, ThirdClickOfATripleDoesNotCountAgain) {
    // Opening and Poll(3) take press, release, press, release, which makes the choice. Setting
    // mode back to 3 resumes the same window, and Poll(2) takes the third click, which may not
    // pair with the second.
    host().Click(7, 8).Click(7, 8).Click(7, 8).Idle(0.1);
    OpenTen();
    Poll(3);
    EXPECT_EQ(key, "\r");
    EXPECT_EQ(mode, 4);
    mode = 3;
    Poll(2);
    EXPECT_EQ(key, "");
    EXPECT_EQ(mode, 3);
}

TEST_F(MouseTest, RightButtonIsEscAtOnce) {
    items = NumberedItems(10);
    const Screen before = Screen::Take(machine());
    // The pointer is far outside the window and no release follows, so the press alone has to end
    // the list.
    host().Press(20, 60, 2);
    RunModal(3, 5);
    EXPECT_EQ(key, "\x1b");
    EXPECT_TRUE(SameScreen(before, Screen::Take(machine())));
}

TEST_F(MouseTest, RightButtonHeldInAPolledWindow) {
    host().Press(6, 10, 2);
    OpenTen();
    EXPECT_EQ(key, "\x1b");
    EXPECT_EQ(mode, 4);
}

// A click whose press and release both came before the poll: the right one still ends the
// choice, the left one still selects.
struct TogetherCase {
    const char* name;
    int button;
    std::string key;
    int current;
};
void PrintTo(const TogetherCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}
class TogetherTest : public MouseTest, public ::testing::WithParamInterface<TogetherCase> {};

TEST_P(TogetherTest, PressAndReleaseInOneWaitAreBothTaken) {
    const int button = GetParam().button;
    host()
        .Then([button](pc::Machine& m) {
            m.mouse.HostMoveToCell(9, 10);
            m.mouse.HostButton(button, true);
            m.mouse.HostButton(button, false);
        })
        .Idle(0.05);
    OpenTen();
    EXPECT_EQ(key, GetParam().key);
    EXPECT_EQ(current, GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TogetherTest,
                         ::testing::Values(TogetherCase{"Left", 1, "", 6},
                                           TogetherCase{"Right", 2, "\x1b", 1}),
                         qw::test::CaseName{});

// The wheel moves the bar as the arrow keys do, a row a notch, the view scrolling with it.
struct WheelCase {
    const char* name;
    int startAt;
    int notches;
    int current;
};
void PrintTo(const WheelCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}
class WheelTest : public MouseTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, MovesTheBarAsTheArrowKeysDo) {
    const int notches = GetParam().notches;
    // All notches arrive in one step and are worked off together: 25 from item 1 end on item 26.
    // Negative notches go up; at item 1 they move nothing but still report the up key.
    host().Then([notches](pc::Machine& m) { m.mouse.HostWheel(notches); }).Idle(0.05);
    items = NumberedItems(100);
    lastRow = 24;
    current = GetParam().startAt;
    Open(4, 1);
    EXPECT_EQ(current, GetParam().current);
    // What the arrow key gives back, never a choice.
    EXPECT_EQ(key, ScanKey(notches < 0 ? 0x48 : 0x50));
    // The row is worked out from the top item on the screen, so it holds with and without
    // scrolling: item 26 with item 8 on top belongs on row 5 + 26 - 8 = 23.
    EXPECT_EQ(BarRow(5, 23, 2), 5 + current - FirstShown());
}

INSTANTIATE_TEST_SUITE_P(Wheel, WheelTest,
                         ::testing::Values(WheelCase{"OneDown", 1, 1, 2},
                                           WheelCase{"ThreeDown", 1, 3, 4},
                                           WheelCase{"OneUp", 5, -1, 4},
                                           WheelCase{"UpAtTheTop", 1, -2, 1},
                                           WheelCase{"PastTheViewScrolls", 1, 25, 26}),
                         qw::test::CaseName{});

struct OutsideCase {
    const char* name;
    int row, column;
};
void PrintTo(const OutsideCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class OutsideTest : public MouseTest, public ::testing::WithParamInterface<OutsideCase> {};

// The opening call finds the press and puts it back, leaving the count at 1; the next poll meets
// the same press and drops it, so it cannot go round for ever. Neither may move the bar or give a
// key.
TEST_P(OutsideTest, APressOutsideIsPutBackOnce) {
    host()
        .Press(GetParam().row, GetParam().column)
        .Release(GetParam().row, GetParam().column)
        .Idle(0.1);
    OpenTen();
    EXPECT_EQ(PressesPending(), 1);  // there again for whoever reads the mouse next
    Poll();
    EXPECT_EQ(PressesPending(), 0);  // seen once more: dropped
    Poll();
    EXPECT_EQ(PressesPending(), 0);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(key, "");
}

// The side columns of the frame, L = 5 and R = 18, count as outside just as the shadow does.
INSTANTIATE_TEST_SUITE_P(Outside, OutsideTest,
                         ::testing::Values(OutsideCase{"FarAway", 20, 60},
                                           OutsideCase{"LeftFrame", 6, 5},
                                           OutsideCase{"RightFrame", 6, 18},
                                           OutsideCase{"Shadow", 6, 19},
                                           OutsideCase{"AboveTheFrame", 2, 10}),
                         CaseName{});

TEST_F(MouseTest, APressInsideConfinesThePointerUntilRelease) {
    // The drag aims at row 20, column 60 but is held at the bottom frame row. That row carries no
    // item, so item 3 from the press stays. The second move, after the release, gets through to
    // the same target.
    host().Press(6, 10).MoveTo(20, 60).Release(20, 60).MoveTo(20, 60);
    OpenTen();
    Poll();
    EXPECT_EQ(machine().mouse.PointerRow(), 14);     // B + 1
    EXPECT_EQ(machine().mouse.PointerColumn(), 17);  // R - 1
    EXPECT_EQ(current, 3);
    Poll(2);
    EXPECT_EQ(machine().mouse.PointerRow(), 20);
    EXPECT_EQ(machine().mouse.PointerColumn(), 60);
}

struct ScrollBarCase {
    const char* name;
    std::function<void(HeadlessHost&)> script;
    int current;
    int firstShown;
    int thumbRow;
};
void PrintTo(const ScrollBarCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class ScrollBarTest : public MouseTest, public ::testing::WithParamInterface<ScrollBarCase> {};

TEST_P(ScrollBarTest, ActsLikeThePageKeys) {
    const ScrollBarCase& c = GetParam();
    c.script(host());
    host().Idle(0.1);
    OpenHundred();
    while (!host().ScriptDone()) Poll();
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(FirstShown(), c.firstShown);
    // The track is rows 6 to 22 and the thumb stands at 6 + 16 * current / 99, rounded down: item
    // 20 gives 3 and row 9, item 50 gives 8 and row 14, item 100 gives 16 and row 22.
    EXPECT_EQ(ThumbRow(6, 22, 14), c.thumbRow);
    EXPECT_EQ(BarRow(5, 23, 2), 5 + c.current - c.firstShown);
}

// A page is the 19 rows shown: PgDn goes from item 1 to 20, PgUp from 100 to 81 while the top goes
// from 82 to 63. An arrow first takes the bar to the edge of the view and then scrolls, so two
// clicks on the lower one go 1, 19, 20 and leave item 2 on top.
INSTANTIATE_TEST_SUITE_P(
    Mouse, ScrollBarTest,
    ::testing::Values(
        ScrollBarCase{"ThumbDraggedToTheBottom",
                      [](HeadlessHost& h) { h.Press(6, 14).MoveTo(22, 14).Release(22, 14); }, 100,
                      82, 22},
        ScrollBarCase{"ThumbDraggedPastTheTrack",
                      [](HeadlessHost& h) { h.Press(6, 14).MoveTo(24, 30).Release(24, 30); }, 100,
                      82, 22},
        ScrollBarCase{"ThumbDraggedHalfWay",
                      [](HeadlessHost& h) { h.Press(6, 14).MoveTo(14, 14).Release(14, 14); }, 50,
                      50, 14},
        ScrollBarCase{"ThumbDroppedWhereTheMoveEnded",
                      [](HeadlessHost& h) {
                          // Move and release share a step, so the thumb has to be placed from the
                          // pointer's position at the release, not only from moves seen with the
                          // button down.
                          h.Press(6, 14).Then([](pc::Machine& m) {
                              m.mouse.HostMoveToCell(14, 14);
                              m.mouse.HostButton(1, false);
                          });
                      },
                      50, 50, 14},
        ScrollBarCase{"TrackBelowTheThumbIsPgDn",
                      [](HeadlessHost& h) { h.Press(15, 14).Release(15, 14); }, 20, 20, 9},
        ScrollBarCase{"TrackAboveTheThumbIsPgUp",
                      [](HeadlessHost& h) { h.Key(pc::keys::End).Press(10, 14).Release(10, 14); },
                      81, 63, 19},
        ScrollBarCase{"DownArrowClickedTwice",
                      [](HeadlessHost& h) { h.Click(23, 14).Click(23, 14); }, 20, 2, 9},
        ScrollBarCase{"UpArrowClickedTwice",
                      [](HeadlessHost& h) { h.Key(pc::keys::End).Click(5, 14).Click(5, 14); }, 81,
                      81, 19}),
    CaseName{});

TEST_F(MouseTest, TrackClickActsOnceOnRelease) {
    host()
        .Press(15, 14)
        .Idle(0.2)
        .Then([this](pc::Machine&) {
            // These checks run in mid-script, 0.2 seconds into the hold, so neither the press nor
            // the holding may have paged the list.
            EXPECT_EQ(current, 1);  // held: nothing yet
            EXPECT_EQ(FirstShown(), 1);
        })
        .Release(15, 14)
        .Idle(0.2);
    OpenHundred();
    int pageDowns = 0;
    while (!host().ScriptDone()) {
        Poll();
        if (key == ScanKey(81)) ++pageDowns;
    }
    EXPECT_EQ(pageDowns, 1);
    EXPECT_EQ(current, 20);
    EXPECT_EQ(FirstShown(), 20);
}

TEST_F(MouseTest, HeldArrowRepeatsAfterAQuarterSecondThenEveryTick) {
    host().Press(23, 14).Idle(1.0).Release(23, 14);
    OpenHundred();
    std::vector<double> downs;
    // The press itself gives the first Down on the opening call, before the loop; without this
    // entry the intervals below would be off by one.
    if (key == ScanKey(80)) downs.push_back(host().Now());
    while (!host().ScriptDone()) {
        Poll();
        if (key == ScanKey(80)) downs.push_back(host().Now());
    }
    ASSERT_GE(downs.size(), 10u);
    EXPECT_GE(downs[1] - downs[0], 0.25);
    // The quarter second may run out between two ticks, so the first repeat can come up to a tick
    // late.
    EXPECT_LT(downs[1] - downs[0], 0.25 + pc::Machine::kTick);
    for (std::size_t i = 2; i < downs.size(); ++i) {
        EXPECT_NEAR(downs[i] - downs[i - 1], pc::Machine::kTick, 1e-6) << "repeat " << i;
    }
    // The first Down takes the bar from item 1 to 19, the last row shown, and each later one adds
    // 1: ten of them end on item 28.
    EXPECT_EQ(current, static_cast<int>(downs.size()) + 18);
}

TEST_F(MouseTest, HeldOnTheFrameRowScrollsTheEdge) {
    // Rows 24 and 4 are the frame rows just beyond the items on rows 5 to 23. Holding there keeps
    // the bar moving with time, down first, then up once the pointer changes sides.
    host().Press(10, 5).MoveTo(24, 5).Idle(1.5).MoveTo(4, 5).Idle(0.1);
    OpenHundred();
    EXPECT_EQ(current, 6);
    Poll(29);
    EXPECT_GT(current, 19);
    EXPECT_EQ(FirstShown(), current - 18);  // the bar rides on the last row
    const int reached = current;
    Poll(3);
    EXPECT_LT(current, reached);
}

TEST_F(MouseTest, WaitingForAKeyReadsNoClock) {
    host().Key(pc::keys::Down);
    items = NumberedItems(10);
    const double start = host().Now();
    // With no Enter or Esc in the script the list goes on waiting until the host has no steps left
    // and throws, which is how the test gets out of RunModal.
    EXPECT_THROW(RunModal(3, 5), pc::ScriptExhausted);
    EXPECT_EQ(host().Now(), start);  // every wait was for input alone
}

TEST_F(MouseTest, AClickWakesOnceForTheDoubleClickWindow) {
    host().Click(6, 10);
    items = NumberedItems(10);
    const double start = host().Now();
    EXPECT_THROW(RunModal(3, 5), pc::ScriptExhausted);
    // After the click there is a timed wait of one tick, then waiting for input alone; the half
    // second is not sat out.
    EXPECT_NEAR(host().Now() - start, pc::Machine::kTick, 1e-9);
    EXPECT_EQ(current, 3);
}

TEST_F(MouseTest, WithoutAMouseTheKeysStillWork) {
    Reinstall({.mouseInstalled = false});
    int present = 0;
    MouseReset(present);
    EXPECT_EQ(present, 0);
    host().Key(pc::keys::Down).Key(pc::keys::Enter);
    items = NumberedItems(10);
    RunModal(3, 5);
    EXPECT_EQ(current, 2);
}

}  // namespace
}  // namespace qw::test
