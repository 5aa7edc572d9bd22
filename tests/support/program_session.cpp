/*
 * Runs the built program inside tmux and observes it from outside, through captured screens and
 * through files that a generated shell script leaves in the scratch directory. Launch writes that
 * script and starts the session; the wait functions then poll the screen or the files until a
 * deadline. The script writes its files in a fixed order, with the terminal modes after the run
 * last, and the end of the program is recognised by that file. Environment and command prefix are
 * read by Launch, so tests set them before it.
 */
#include "tests/support/program_session.hpp"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace qw::test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    // A missing file reads as empty, which the waits below take as "not written yet".
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::vector<std::string>> ReadSendCalls(const std::string& log) {
    std::vector<std::vector<std::string>> calls(1);
    std::size_t at = 0;
    while (at < log.size()) {
        // A newline ends a call only where an argument would start; one inside an argument is
        // skipped by its length. "3:BOB2:hi", a newline and "1:x" give {BOB, hi} and {x}.
        if (log[at] == '\n') {
            calls.emplace_back();
            ++at;
            continue;
        }
        const std::size_t colon = log.find(':', at);
        // Stops at a record whose length is not complete, keeping what was read so far.
        if (colon == std::string::npos) break;
        const std::size_t length = std::stoul(log.substr(at, colon - at));
        calls.back().push_back(log.substr(colon + 1, length));
        at = colon + 1 + length;
    }
    // The newline after the last call has opened an empty one; an empty log likewise ends with no
    // calls.
    if (calls.back().empty()) calls.pop_back();
    return calls;
}

void ProgramSession::SetUp() {
    // A skip returns from SetUp at once, so root stays empty and TearDown has no directory to
    // remove.
    if (TmuxSession::TmuxPath().empty()) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(QW_PROGRAM)) GTEST_SKIP() << "the program is not built";
    // The PATH below names one fixture directory, so both commands have to lie in it.
    ASSERT_EQ(fs::path(QW_FIXTURE_USERLIST).parent_path(), fs::path(QW_FIXTURE_DIR));
    ASSERT_EQ(fs::path(QW_FIXTURE_SEND).parent_path(), fs::path(QW_FIXTURE_DIR));
    std::string pattern = (fs::temp_directory_path() / "qw-program-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = fs::canonical(pattern);
    workDir = root / "work";
    filesDir = root / "files";
    fs::create_directory(workDir);
    fs::create_directory(filesDir);
    environment = {
        {"PATH", std::string(QW_FIXTURE_DIR) + ":/usr/bin:/bin"},
        {"TERM", "tmux-256color"},
        {"LANG", "C.UTF-8"},
        {"TZ", "UTC"},
        {"S_SERVER", "FS1"},
        {"S_USER", "JOE"},
        {"S_FILEDIR", filesDir.string() + "/"},
    };
}

void ProgramSession::TearDown() {
    // Ends the session first, while the directory its shell works in still exists.
    session_.reset();
    std::error_code ignored;
    if (!root.empty()) fs::remove_all(root, ignored);
}

void ProgramSession::Launch(const std::string& arguments) {
    // env -i drops the inherited environment, so the program sees only the variables listed here.
    std::string command = commandPrefix + "env -i";
    for (const auto& [name, value] : environment) command += " " + ShellQuote(name + "=" + value);
    // The arguments go in unquoted as shell words; a test quotes what the shell must not split or
    // expand.
    command += " " + ShellQuote(QW_PROGRAM) + " " + arguments;
    const auto file = [this](const char* name) { return ShellQuote((root / name).string()); };
    // The status line must directly follow the program, or $? would be that of another command.
    // The final sleep keeps the terminal open, so its screen and modes can still be examined after
    // the program has ended.
    WriteFile(root / "run.sh", "cd " + ShellQuote(workDir.string()) + "\nstty -g > " +
                                   file("before") + "\n" + command + " 2> " + file("stderr") +
                                   "\necho $? > " + file("status") + "\nstty -g > " +
                                   file("after") + "\nexec sleep 600\n");
    session_ = std::make_unique<TmuxSession>("sh " + ShellQuote((root / "run.sh").string()));
}

ShownScreen ProgramSession::Screen() {
    return tmux().Capture();
}

bool ProgramSession::WaitForTextAt(int row, int column, const std::string& text) {
    // Counts characters, not bytes, by leaving out UTF-8 continuation bytes: "é" is C3 A9 and
    // counts as one cell. Wide characters would need more cells than this counts.
    const int cells = static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    const bool shown = qw::test::Eventually(
        [&] { return TextAt(Screen(), row, column, cells) == text; }, kDeadlineSeconds);
    if (!shown) {
        ADD_FAILURE() << "\"" << text << "\" did not show at (" << row << ", " << column
                      << "); the screen:\n"
                      << Dump(Screen());
    }
    return shown;
}

bool ProgramSession::WaitForCellChange(int row, int column, char32_t ch) {
    const bool changed =
        qw::test::Eventually([&] { return Screen().At(row, column).ch != ch; }, kDeadlineSeconds);
    if (!changed) {
        ADD_FAILURE() << "(" << row << ", " << column << ") did not change; the screen:\n"
                      << Dump(Screen());
    }
    return changed;
}

bool ProgramSession::WaitForEnd(double seconds) {
    const bool ended =
        qw::test::Eventually([&] { return !ReadFile(root / "after").empty(); }, seconds);
    if (!ended) ADD_FAILURE() << "the program did not end; the screen:\n" << Dump(Screen());
    return ended;
}

void ProgramSession::EndPauseOnceShown(const std::string& text) {
    bool shown = false;
    qw::test::Eventually([&] {
        shown = Dump(Screen()).find(text) != std::string::npos;
        // The end of the program also stops the wait; a deadline without the text adds no failure
        // here and types nothing.
        return shown || !ReadFile(root / "after").empty();
    });
    if (shown) tmux().SendKeys({"Space"});
}

int ProgramSession::ExitStatus() {
    const std::string status = ReadFile(root / "status");
    return status.empty() ? -1 : std::atoi(status.c_str());
}

std::string ProgramSession::Stderr() {
    return ReadFile(root / "stderr");
}

std::string ProgramSession::TerminalLeftOver() {
    std::string left;
    const std::string before = ReadFile(root / "before");
    // An empty first reading counts as changed, since there is nothing to compare with.
    if (before.empty() || before != ReadFile(root / "after")) left += "terminal modes changed; ";
    // Alternate screen, the three mouse reports, and the cursor.
    const std::string modes = tmux().Format(
        "#{alternate_on}#{mouse_sgr_flag}#{mouse_button_flag}#{mouse_any_flag}#{cursor_flag}");
    // The first four flags must be off and the cursor on, in the order of the format string.
    if (modes != "00001") left += "screen, mouse and cursor flags " + modes;
    return left;
}

}  // namespace qw::test
