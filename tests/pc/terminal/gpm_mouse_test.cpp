/*
 * Checks the mouse on the Linux console: how gpm's events become the program's mouse events, which
 * terminals count as a console, and what a failed connection leaves behind. Translation keeps no
 * state of its own: the caller passes in the mask of held buttons and gets the new mask back with
 * the events, to hand over at the next call. One test runs a whole double click through that loop
 * into a real MouseDriver. The connection test changes stdin, stderr and TERM for the process and
 * puts them back before it judges.
 */
#include "pc/terminal/internal/gpm_mouse.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gpm.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/pc/terminal/decoder_test_support.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::pc {
namespace {

using test::Move;
using test::Press;
using test::Release;

// These are bits of the held mask, not the button numbers in events. Left and right agree in both,
// but the middle button is bit value 4 and button 3. Left and right held together make 3.
constexpr int kLeft = 1, kRight = 2, kMiddle = 4;  // the driver's button bits

// Takes x before y, while Press, Release and Move take the row first: x 3, y 4 becomes Press(1, 4,
// 3). The cast is needed because a type joined with click or motion flags is an int, which C++
// does not turn into the enum by itself.
Gpm_Event Event(int type, unsigned char buttons, short x, short y, int clicks = 0) {
    Gpm_Event event{};
    event.type = static_cast<Gpm_Etype>(type);
    event.buttons = buttons;
    event.x = x;
    event.y = y;
    event.clicks = clicks;
    return event;
}

struct GpmCase {
    const char* name;
    Gpm_Event event;
    // The mask the preceding call would have returned, given by hand since each case is a single
    // event.
    int heldBefore;
    std::vector<MouseEvent> expected;
    int heldAfter;
};

void PrintTo(const GpmCase& c, std::ostream* os) {
    *os << c.name;
}

class GpmEvents : public ::testing::TestWithParam<GpmCase> {};

// The mask matters as much as the events: a wrong one would spoil the translation of the next
// event, even where this one's events are right.
TEST_P(GpmEvents, BecomeDriverEvents) {
    const GpmCase& c = GetParam();
    GpmTranslation got = TranslateGpmEvent(c.event, c.heldBefore);
    EXPECT_EQ(got.events, c.expected);
    EXPECT_EQ(got.heldButtons, c.heldAfter);
}

// gpm's x and y are 1-based cells, x the column.
INSTANTIATE_TEST_SUITE_P(
    OneEvent, GpmEvents,
    ::testing::Values(
        GpmCase{"Move", Event(GPM_MOVE, 0, 10, 5), 0, {Move(0, 5, 10)}, 0},
        GpmCase{"LeftPress",
                Event(GPM_DOWN | GPM_SINGLE, GPM_B_LEFT, 3, 4),
                0,
                {Press(1, 4, 3)},
                kLeft},
        GpmCase{"LeftRelease",
                Event(GPM_UP | GPM_SINGLE, GPM_B_LEFT, 3, 4),
                kLeft,
                {Release(1, 4, 3)},
                0},
        GpmCase{"ReleaseAfterMotionDuringClick",
                Event(GPM_UP | GPM_SINGLE | GPM_MFLAG, GPM_B_LEFT, 9, 9),
                kLeft,
                {Release(1, 9, 9)},
                0},
        GpmCase{"DragWithLeft",
                Event(GPM_DRAG | GPM_MFLAG, GPM_B_LEFT, 70, 20),
                kLeft,
                {Move(1, 20, 70)},
                kLeft},
        GpmCase{"RightPress",
                Event(GPM_DOWN | GPM_SINGLE, GPM_B_RIGHT, 1, 1),
                0,
                {Press(2, 1, 1)},
                kRight},
        GpmCase{"MiddlePress",
                Event(GPM_DOWN | GPM_SINGLE, GPM_B_MIDDLE, 2, 2),
                0,
                {Press(3, 2, 2)},
                kMiddle},
        GpmCase{"RightWhileLeftHeld",
                Event(GPM_DOWN, GPM_B_LEFT | GPM_B_RIGHT, 6, 7),
                kLeft,
                {Press(2, 7, 6)},
                kLeft | kRight},
        // The program times double clicks itself: gpm's count adds no press.
        GpmCase{"DoublePress",
                Event(GPM_DOWN | GPM_DOUBLE, GPM_B_LEFT, 8, 3, 1),
                0,
                {Press(1, 3, 8)},
                kLeft},
        GpmCase{"TriplePress",
                Event(GPM_DOWN | GPM_TRIPLE, GPM_B_LEFT, 8, 3, 2),
                0,
                {Press(1, 3, 8)},
                kLeft},
        GpmCase{"ClampedToBottomRight", Event(GPM_MOVE, 0, 132, 50), 0, {Move(0, 25, 80)}, 0},
        GpmCase{"ClampedToTopLeft", Event(GPM_DOWN, GPM_B_LEFT, 0, -1), 0, {Press(1, 1, 1)}, kLeft},
        // A move has no button down: a release that went astray is made up for.
        GpmCase{"MoveReleasesAStuckButton",
                Event(GPM_MOVE, 0, 4, 4),
                kLeft,
                {Release(1, 4, 4), Move(0, 4, 4)},
                0},
        GpmCase{"ReleaseOfAButtonNotHeldOnlyMoves",
                Event(GPM_UP, GPM_B_RIGHT, 5, 5),
                0,
                {Move(0, 5, 5)},
                0},
        GpmCase{"PressOfAButtonTheDriverLacksOnlyMoves",
                Event(GPM_DOWN, GPM_B_FOURTH, 5, 5),
                0,
                {Move(0, 5, 5)},
                0},
        GpmCase{"UnknownTypeIsIgnored", Event(GPM_ENTER, 0, 5, 5), 0, {}, 0}),
    qw::test::CaseName{});

// A double click as gpm sends it reaches the driver as two presses at the second's place.
TEST(GpmEventSequence, DoubleClickCountsTwoPressesInTheDriver) {
    MouseDriver driver;
    driver.installed = true;
    driver.Reset(kRows, kColumns);
    const Gpm_Event clicks[] = {Event(GPM_DOWN | GPM_SINGLE, GPM_B_LEFT, 11, 6),
                                Event(GPM_UP | GPM_SINGLE, GPM_B_LEFT, 11, 6),
                                Event(GPM_DOWN | GPM_DOUBLE, GPM_B_LEFT, 12, 6, 1),
                                Event(GPM_UP | GPM_DOUBLE, GPM_B_LEFT, 12, 6, 1)};
    // Goes from event to event as a caller must keep it: 0, then kLeft after the first press, 0
    // after its release, and the same again for the second click.
    int held = 0;
    for (const auto& click : clicks) {
        GpmTranslation t = TranslateGpmEvent(click, held);
        held = t.heldButtons;
        for (const auto& e : t.events) {
            // The place is set before the button, because the driver notes where a press happened.
            // The other way round, the second press would be recorded at the first one's column.
            driver.HostMoveToCell(e.row, e.column);
            if (e.kind != MouseEvent::Kind::Move)
                driver.HostButton(e.button, e.kind == MouseEvent::Kind::Press);
        }
    }
    // Both presses are counted, and the place is the last one's. Cells are 1-based and eight units
    // wide, so column 12 gives 88 and row 6 gives 40; the first click's column 11 would have given
    // 80.
    EXPECT_EQ(driver.presses[0].count, 2);
    EXPECT_EQ(driver.presses[0].x, (12 - 1) * 8);
    EXPECT_EQ(driver.presses[0].y, (6 - 1) * 8);
    // Both releases got through as well, so no button is left down.
    EXPECT_EQ(driver.buttons, 0);
}

struct ConsoleCase {
    const char* name;
    const char* term;
    const char* tty;
    bool console;
};
void PrintTo(const ConsoleCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class LinuxConsoleTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(LinuxConsoleTest, NeedsTheLinuxTypeOnANumberedConsole) {
    EXPECT_EQ(IsLinuxConsole(GetParam().term, GetParam().tty), GetParam().console)
        << GetParam().term << " on " << GetParam().tty;
}

// The false rows break one condition at a time. The type must begin with "linux", so
// "linux-16color" passes and "screen.linux" does not. The device must end in a console number,
// which rules out "/dev/tty", "/dev/vc/" and the serial "/dev/ttyS0".
INSTANTIATE_TEST_SUITE_P(
    Terminals, LinuxConsoleTest,
    ::testing::Values(ConsoleCase{"LinuxOnTty2", "linux", "/dev/tty2", true},
                      ConsoleCase{"Linux16ColourOnTty12", "linux-16color", "/dev/tty12", true},
                      ConsoleCase{"LinuxOnVc3", "linux", "/dev/vc/3", true},
                      ConsoleCase{"XtermOnTty2", "xterm", "/dev/tty2", false},
                      ConsoleCase{"ScreenLinuxOnTty1", "screen.linux", "/dev/tty1", false},
                      ConsoleCase{"NoTypeOnTty1", "", "/dev/tty1", false},
                      ConsoleCase{"LinuxOnAPty", "linux", "/dev/pts/0", false},
                      ConsoleCase{"LinuxOnASerialLine", "linux", "/dev/ttyS0", false},
                      ConsoleCase{"LinuxOnDevTty", "linux", "/dev/tty", false},
                      ConsoleCase{"LinuxOnVcWithoutNumber", "linux", "/dev/vc/", false}),
    qw::test::CaseName{});

// The count includes the "." and ".." entries and the descriptor that reads the directory itself.
// These add the same amount each time, so only the difference between two counts means something.
// Gives -1 if the directory cannot be opened.
int OpenDescriptors() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
    return count;
}

// Puts a descriptor in place of a standard one for the test's time.
class Replaced {
  public:
    // The copy is made in the initializer list, before dup2 in the body closes the standard
    // descriptor; afterwards there would be nothing left to save.
    Replaced(int standard, int with) : standard_(standard), saved_(dup(standard)) {
        dup2(with, standard);
    }
    // Restores first and closes the copy after, as the copy is then the only way back to the old
    // file.
    ~Replaced() {
        dup2(saved_, standard_);
        close(saved_);
    }

  private:
    int standard_;
    int saved_;
};

// Without a daemon libgpm would write on the screen and keep the terminal open.
TEST(GpmConnection, WithoutADaemonFailsSilentlyAndKeepsNothingOpen) {
    // With a daemon the connection could succeed, and the expectations below hold only for a
    // failure. The check asks just whether the path exists.
    if (access("/dev/gpmctl", F_OK) == 0) GTEST_SKIP() << "a gpm daemon may be running";
    // A pseudo-terminal gives libgpm a real terminal as stdin wherever the tests run. O_NOCTTY
    // keeps it from becoming the test's controlling terminal, and the other side can be opened
    // only after grantpt and unlockpt.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int pty = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(pty, 0);
    std::FILE* errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    const char* term = std::getenv("TERM");
    // A copy, because the setenv below may invalidate the pointer getenv returned. Left empty if
    // TERM was not set, so that it is unset again afterwards.
    std::optional<std::string> savedTerm;
    if (term) savedTerm = term;
    setenv("TERM", "linux", 1);

    // Results are only gathered here and judged at the end. An assertion that returned early would
    // leave TERM changed for the tests that follow.
    bool connected = false;
    int before = 0, after = 0;
    {
        Replaced input(STDIN_FILENO, pty);
        Replaced error(STDERR_FILENO, fileno(errors));
        // Both counts are taken while the two replacements are in place, so their saved copies are
        // in each and cancel out.
        before = OpenDescriptors();
        connected = GpmMouse::Connect() != nullptr;
        after = OpenDescriptors();
    }
    if (savedTerm)
        setenv("TERM", savedTerm->c_str(), 1);
    else
        unsetenv("TERM");
    // The temporary file got all that went to stderr, so the position at its end is the number of
    // bytes written.
    std::fseek(errors, 0, SEEK_END);
    long written = std::ftell(errors);
    std::fclose(errors);
    close(pty);
    close(master);

    EXPECT_FALSE(connected);
    EXPECT_EQ(written, 0) << "libgpm wrote to stderr";
    EXPECT_EQ(after, before) << "a descriptor was left open";
}

}  // namespace
}  // namespace qw::pc
