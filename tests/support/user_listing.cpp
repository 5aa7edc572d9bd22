/*
 * Makes up the text of a user listing whose every part a test can predict. Listing puts the
 * heading first and numbers the names from 1 by their place, one UserLine each; NumberedUsers
 * supplies names for long lists.
 */
#include "tests/support/user_listing.hpp"

#include <cstdio>

namespace qw::test {

std::string UserLine(int connection, const std::string& name) {
    char number[16];
    std::snprintf(number, sizeof number, "%10d", connection);
    // Pads to 15 columns, the width of the dashes in the heading; a longer name stays whole and
    // pushes the time to the right.
    std::string padded = name + std::string(name.size() < 15 ? 15 - name.size() : 0, ' ');
    return std::string(number) + "  " + padded + "  1-01-2000  9:00 am";
}

std::string Listing(const std::vector<std::string>& names, const std::string& lineEnd) {
    std::string text = "User Information for Server FS1" + lineEnd +
                       "Connection  User Name        Login Time" + lineEnd +
                       "----------  ---------------  -------------------" + lineEnd + lineEnd;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += UserLine(static_cast<int>(i) + 1, names[i]) + lineEnd;
    return text;
}

std::vector<std::string> NumberedUsers(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        // Three digits are the least, not the most: USER001, but USER1000, so names stay distinct.
        std::snprintf(name, sizeof name, "USER%03d", i);
        names.emplace_back(name);
    }
    return names;
}

}  // namespace qw::test
