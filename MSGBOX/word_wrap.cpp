#include <algorithm>
#include <string>
#include <vector>

#include "MSGBOX/MSGBOX.hpp"

namespace qw {

// A line breaks at the last space at most width characters after its first character; the
// space is dropped and each line's leading spaces are skipped. A word longer than the width
// has no such space: it is cut at the width and goes on in the next line, so no character
// is lost and every pass moves forward.
std::vector<std::string> WrapText(const std::string& text, int width) {
    const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
    const std::size_t length = text.size();
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        while (start < length && text[start] == ' ') ++start;
        std::size_t end = start + w;  // the cell just past the widest line
        std::size_t next = end + 1;   // the break is a space, dropped
        if (end < length) {
            while (end > start && text[end] != ' ') --end;
            if (end == start) {
                end = start + w;
                next = end;
            } else {
                next = end + 1;
            }
        }
        lines.push_back(text.substr(start, std::min(end, length) - start));
        if (next >= length) break;
        start = next;
    }
    return lines;
}

}  // namespace qw
