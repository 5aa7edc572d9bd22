// From start to the sent message in a real terminal: a hostile message typed, a recipient
// double-clicked with the mouse, and the send command's argument vector read back.
#include <string>
#include <vector>

#include "tests/support/program_session.hpp"
#include "tests/support/user_listing.hpp"

namespace qw::test {
namespace {

namespace fs = std::filesystem;

const std::string kListing = test::Listing({"ALICE", "BOB", "CAROL"});

// Quotation marks, a command separator, a command substitution and a redirection: a shell
// would run `touch pwned` and create x.
const std::string kMessage = "hi \"there\"; $(touch pwned) >x";

// One left-button press and release as a terminal reports them in SGR mouse mode: the final M is
// the press, the final m the release. The report puts the column before the row, the reverse of
// the parameters, so Click(6, 5) carries 5;6.
std::string Click(int row, int column) {
    const std::string place = std::to_string(column) + ";" + std::to_string(row);
    return "\x1b[<0;" + place + "M\x1b[<0;" + place + "m";
}

// A name ending in * matches by prefix, so "usertemp.*" finds usertemp.1; other names must match
// whole. Wanted names must not be empty, since back() is called on each.
std::vector<std::string> FilesNamed(const fs::path& dir, const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        for (const std::string& wanted : names)
            if (name == wanted ||
                (wanted.back() == '*' && name.starts_with(wanted.substr(0, wanted.size() - 1))))
                found.push_back(entry.path().string());
    }
    return found;
}

TEST_F(ProgramSession, HostileMessageToARecipientChosenWithTheMouse) {
    WriteFile(root / "listing", kListing);
    environment["QW_TEST_USERLIST"] = (root / "listing").string();
    environment["QW_TEST_SEND_LOG"] = (root / "send.log").string();
    Launch();

    ASSERT_TRUE(WaitForTextAt(5, 2, " What server to send message to (default = FS1) ? "));
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(WaitForTextAt(10, 5, " Do you wish to (E)dit or (A)ccept the server name? "));
    tmux().SendKeys({"A"});
    ASSERT_TRUE(WaitForTextAt(5, 2, " Enter the message you wish to send "));
    tmux().SendLiteral(kMessage);
    ASSERT_TRUE(WaitForTextAt(10, 5, kMessage));
    tmux().SendKeys({"Enter"});
    ASSERT_TRUE(WaitForTextAt(12, 5, " Do you wish to (E)dit or (S)end the message? "));
    tmux().SendKeys({"S"});

    ASSERT_TRUE(WaitForTextAt(2, 30, " Select users who will receive message with "));
    ASSERT_TRUE(WaitForTextAt(5, 30, " Choose up to  4 users. "));
    // One snapshot serves all four rows, so they are compared as they stood at the same moment.
    ShownScreen screen = Screen();
    EXPECT_EQ(TextAt(screen, 5, 3, 5), "ALICE");
    EXPECT_EQ(TextAt(screen, 6, 3, 3), "BOB");
    EXPECT_EQ(TextAt(screen, 7, 3, 5), "CAROL");
    EXPECT_EQ(TextAt(screen, 8, 3, 8), "EVERYONE");

    // BOB stands in columns 3 to 5 of row 6, so both clicks land on the last letter of the name.
    tmux().SendBytes(Click(6, 5) + Click(6, 5));
    // The name is padded to 13 columns from column 3, which puts the bar in column 16 and the mark
    // in 17.
    ASSERT_TRUE(WaitForTextAt(6, 3, "BOB          \u2502\u221A"));
    EXPECT_EQ(TextAt(Screen(), 5, 16, 2), "\u2502 ") << "only BOB is marked";
    tmux().SendKeys({"Escape"});

    std::string shownMessage = kMessage;  // blanks went as the character 255
    // The replacement is the UTF-8 pair C2 A0, which holds no plain blank, so each search can
    // start from the beginning and the loop ends.
    for (std::size_t at; (at = shownMessage.find(' ')) != std::string::npos;)
        shownMessage.replace(at, 1, "\u00A0");
    ASSERT_TRUE(WaitForTextAt(6, 20, "Current message reads  :"));
    ASSERT_TRUE(WaitForTextAt(8, 20, shownMessage));
    EndPauseOnceShown("Sending message");
    ASSERT_TRUE(WaitForTextAt(1, 1, "Message sent to FS1/BOB."));
    EndPauseOnceShown("Message sent to FS1/BOB.");
    ASSERT_TRUE(WaitForEnd(2 * kDeadlineSeconds));
    EXPECT_EQ(ExitStatus(), 0);
    EXPECT_EQ(TerminalLeftOver(), "");

    std::string sent = kMessage;
    for (char& c : sent)
        if (c == ' ') c = '\xFF';
    // The message must arrive as a single argument, its quotation marks intact, between the
    // command's name and the recipient.
    const auto calls = ReadSendCalls(ReadFile(root / "send.log"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"SEND", sent, "FS1/BOB"}));
    // Searched only after the program has ended, when its temporary file must be gone too.
    EXPECT_EQ(FilesNamed(root, {"pwned", "x", "usertemp.*"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace qw::test
