// The program inside a real GNU screen (in tmux): screen holds a lone Esc while it reports
// the mouse, so there one Esc must act at once, and only once, in every state.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/named_cases.hpp"
#include "tests/support/program_session.hpp"
#include "tests/support/user_listing.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

const std::string kServerPrompt = " What server to send message to (default = FS1) ? ";

// The screen program on the PATH the tests run with, or "" when it is not installed.
std::string ScreenPath() {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const fs::path candidate = fs::path(dir) / "screen";
        if (fs::exists(candidate)) return candidate.string();
    }
    return "";
}

class UnderScreen : public ProgramSession {
  public:
    void SetUp() override {
        ProgramSession::SetUp();
        if (IsSkipped()) return;
        if (ScreenPath().empty()) GTEST_SKIP() << "GNU screen is not installed";
        WriteFile(root / "listing", test::Listing({"ALICE"}));
        environment["QW_TEST_USERLIST"] = (root / "listing").string();
        environment["QW_TEST_SEND_LOG"] = (root / "send.log").string();
        environment["TERM"] = "screen";
        // Neither the machine's nor the user's screen settings; the program gets the session
        // name screen gives its window, as a program started there would.
        commandPrefix =
            "SYSSCREENRC=/dev/null " + ShellQuote(ScreenPath()) +
            " -c /dev/null -q sh -c 'i=$1; shift; exec \"$0\" \"$i\" STY=\"$STY\" \"$@\"' ";
        Launch();
    }
    bool At(int row, int column, const std::string& text) {
        return WaitForTextAt(row, column, text);
    }
    bool Gone(int row, int column, char32_t ch) { return WaitForCellChange(row, column, ch); }
    ShownScreen Shown() { return Screen(); }
    void Keys(const std::vector<std::string>& names) { tmux().SendKeys(names); }
    bool ToMessageForm() {
        if (!At(5, 2, kServerPrompt)) return false;
        Keys({"Enter"});
        if (!At(10, 5, " Do you wish to (E)dit or (A)ccept the server name? ")) return false;
        Keys({"A"});
        return At(5, 2, " Enter the message you wish to send ");
    }
};

struct EscCase {
    const char* name;
    std::function<bool(UnderScreen&)> reach;  // into the state
    std::function<bool(UnderScreen&)> after;  // what one Esc brings, waited for
};
void PrintTo(const EscCase& c, std::ostream* os) {
    *os << c.name;
}

class OneEsc : public UnderScreen, public ::testing::WithParamInterface<EscCase> {};

TEST_P(OneEsc, ActsAtOnceAndOnce) {
    ASSERT_TRUE(GetParam().reach(*this)) << Dump(Screen());
    Keys({"Escape"});
    EXPECT_TRUE(GetParam().after(*this)) << Dump(Screen());
}

INSTANTIATE_TEST_SUITE_P(
    States, OneEsc,
    ::testing::Values(
        EscCase{"MessageForm", [](UnderScreen& s) { return s.ToMessageForm(); },
                [](UnderScreen& s) {
                    // Back at the server form, and no further: the program does not leave.
                    return s.At(5, 2, kServerPrompt) && s.At(8, 5, "FS1") &&
                           TextAt(s.Shown(), 14, 5, 23) != "Returning to system ...";
                }},
        EscCase{"List",
                [](UnderScreen& s) {
                    if (!s.ToMessageForm()) return false;
                    s.Keys({"H", "i", "Enter"});
                    if (!s.At(12, 5, " Do you wish to (E)dit or (S)end the message? "))
                        return false;
                    s.Keys({"S"});
                    return s.At(5, 3, "ALICE");
                },
                [](UnderScreen& s) { return s.At(20, 5, " No users selected ... exiting "); }},
        EscCase{"Calculator",
                [](UnderScreen& s) {
                    if (!s.At(5, 2, kServerPrompt)) return false;
                    s.Keys({"F3"});
                    return s.At(4, 55, "\u2554");
                },
                [](UnderScreen& s) {
                    // The calculator has closed; the server form is still there.
                    return s.Gone(4, 55, U'\u2554') && s.At(5, 2, kServerPrompt);
                }}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
