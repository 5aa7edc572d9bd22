/*
 * Turns list texts into display forms whose last character holds the mark, switches marks in
 * place, and finally converts them back into item numbers and trimmed texts. The marks live in the
 * strings themselves, so PrepareEntries must come first and CollectPicks last.
 */
#include "lists/pick_entries.hpp"

#include <algorithm>

#include "console/box_lines.hpp"

namespace qw::lists {

namespace {

constexpr char kFieldEnd = box::Single.vertical;

void TrimTrailingBlanks(std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
}

}  // namespace

std::string DisplayForm(const std::string& entry) {
    std::string form = entry;
    // "AB" followed by three blanks keeps its five characters; "AB" alone grows to four.
    if (form.size() >= 3 && form.ends_with("   ")) {
        form[form.size() - 2] = kFieldEnd;
        return form;
    }
    TrimTrailingBlanks(form);
    return form + "  ";
}

// Valid only for display forms: a bare "AB" would count as marked.
bool IsMarked(const std::string& form) {
    return !form.empty() && form.back() != ' ';
}

PreparedList PrepareEntries(std::vector<std::string>& items, const std::vector<int>& picks,
                            int limit, int& count) {
    PreparedList list;
    count = 0;
    for (std::size_t i = 1; i < items.size() && !items[i].empty(); ++i) {
        items[i] = DisplayForm(items[i]);
        list.entries = static_cast<int>(i);
        list.width = std::max(list.width, static_cast<int>(items[i].size()));
        const auto next = static_cast<std::size_t>(count + 1);
        // picks is read in step with the items, so a number out of order or repeated never matches
        // and holds back those after it.
        if (count < limit && next < picks.size() && picks[next] == list.entries) {
            items[i].back() = kPickMark;
            ++count;
        }
    }
    return list;
}

void ToggleMark(std::string& form, int& count, int limit) {
    if (form.empty()) return;
    if (IsMarked(form)) {
        form.back() = ' ';
        --count;
    } else if (count < limit) {
        form.back() = kPickMark;
        ++count;
    }
}

void CollectPicks(std::vector<std::string>& items, int entries, std::vector<int>& picks,
                  int& count) {
    count = 0;
    for (int i = 1; i <= entries; ++i) {
        std::string& entry = items[static_cast<std::size_t>(i)];
        if (!IsMarked(entry)) continue;
        const auto slot = static_cast<std::size_t>(count + 1);
        // A mark that finds no slot left in picks is not counted, but is still erased.
        if (slot < picks.size()) {
            picks[slot] = i;
            ++count;
        }
        entry.replace(entry.size() - std::min<std::size_t>(2, entry.size()), 2, "  ");
    }
    // This includes the unmarked entries skipped above; afterwards IsMarked no longer applies.
    for (int i = 1; i <= entries; ++i) TrimTrailingBlanks(items[static_cast<std::size_t>(i)]);
}

}  // namespace qw::lists
