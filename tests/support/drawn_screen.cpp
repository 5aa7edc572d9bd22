/*
 * Hands the bytes to a Python script that plays the terminal and parses the rows it prints. Input
 * travels through a temporary file because popen's pipe runs one way, and that way carries the
 * output.
 */
#include "tests/support/drawn_screen.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace qw::test {
namespace {

// Room for any message SEND writes, at the narrowest terminal it writes to.
constexpr int kScreenRows = 400;

}  // namespace

std::optional<std::vector<DrawnRow>> DrawnRows(const std::string& bytes, int columns, bool utf8) {
    std::string input = (std::filesystem::temp_directory_path() / "qw_drawn_XXXXXX").string();
    const int fd = mkstemp(input.data());
    if (fd < 0) return std::nullopt;
    close(fd);
    // The unnamed stream is destroyed at the end of this statement, so the bytes are flushed
    // before the command reads them.
    std::ofstream(input, std::ios::binary) << bytes;
    const std::string command = std::string("'") + QW_PYTE_PYTHON + "' '" + QW_DRAWN_SCREEN_SCRIPT +
                                "' " + std::to_string(columns) + " " + std::to_string(kScreenRows) +
                                (utf8 ? " utf-8 < '" : " latin-1 < '") + input + "'";
    FILE* output = popen(command.c_str(), "r");
    std::string shown;
    if (output != nullptr) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;) {
            shown.append(buffer, n);
        }
    }
    // pclose waits for the command, so the input file is removed only after its reader has ended.
    const int status = output != nullptr ? pclose(output) : -1;
    unlink(input.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    std::vector<DrawnRow> rows;
    for (std::string_view rest = shown; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // Only the first bar separates: "5|a|b c" gives width 5 and the text "a|b c".
        const std::size_t bar = line.find('|');
        rows.push_back({std::atoi(std::string(line.substr(0, bar)).c_str()),
                        std::string(line.substr(bar + 1))});
        // A last line without a newline takes all that remains, which ends the loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return rows;
}

}  // namespace qw::test
