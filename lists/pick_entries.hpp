// The entries of a pick list as they are shown (with a mark position at the end) and as
// they are given back.
#pragma once

#include <string>
#include <vector>

namespace qw::lists {

constexpr char kPickMark = static_cast<char>(251);  // "√"

// Two blanks appended to the bare text; or, for a fixed-width field (ending in three
// blanks), its length kept with "│" as the last character but one.
std::string DisplayForm(const std::string& entry);
bool IsMarked(const std::string& form);

struct PreparedList {
    int entries = 0;  // items 1..entries, up to the first empty one
    int width = 0;    // the longest display form
};

// Turns items 1..first empty into display forms and marks those that picks names already
// (ascending), at most limit of them; count is how many were marked.
PreparedList PrepareEntries(std::vector<std::string>& items, const std::vector<int>& picks,
                            int limit, int& count);

// Marks an unmarked form while count < limit, unmarks a marked one.
void ToggleMark(std::string& form, int& count, int limit);

// picks[1..count] = the marked entries in ascending order; every entry loses its trailing
// blanks, a marked one also its mark and the character before it.
void CollectPicks(std::vector<std::string>& items, int entries, std::vector<int>& picks,
                  int& count);

}  // namespace qw::lists
