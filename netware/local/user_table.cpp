/*
 * Turns login records into the fixed-column text of the user list. FormatUserTable first reduces
 * the logins to one record per user, then writes the heading and appends a line for each user in
 * the map's order, which is byte order of the raw login name. ShownName makes each name fit its
 * column and adds a notice to the table for each change it makes. Column positions hold only
 * because connection and name pass through AppendColumn, which cuts or pads to an exact width.
 */
#include "netware/local/user_table.hpp"

#include <ctime>
#include <map>

#include "netware/local/group_name.hpp"
#include "netware/local/host_names.hpp"
#include "netware/local/listing_text.hpp"
#include "netware/local/terminal_text.hpp"

namespace qw::netware {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr std::size_t kNoticeNameCap = 64;

// Adds exactly width bytes: "tty1" in a column of 10 gets six blanks, a longer text loses its
// tail. The size test keeps the unsigned subtraction from wrapping.
void AppendColumn(std::string& line, const std::string& text, std::size_t width) {
    line.append(text, 0, width);
    if (text.size() < width) line.append(width - text.size(), ' ');
}

void AppendTableLine(std::string& into, const std::string& connection, const std::string& name,
                     const std::string& loginTime) {
    AppendColumn(into, connection, kConnectionWidth);
    into += "  ";
    AppendColumn(into, name, kNameWidth);
    into += "  ";
    into += loginTime;
    into += kLineEnd;
}

std::string TableLine(const std::string& connection, const std::string& name,
                      const std::string& loginTime) {
    std::string line;
    AppendTableLine(line, connection, name, loginTime);
    return line;
}

std::string Heading(const std::string& hostName) {
    const std::string host = PrintableName(ShortName(hostName), kNoticeNameCap);
    return "User Information for Server " + host + kLineEnd +
           TableLine("Connection", "User Name", "Login Time") +
           TableLine(std::string(kConnectionWidth, '-'), std::string(kNameWidth, '-'),
                     std::string(kLoginTimeWidth, '-')) +
           kLineEnd;
}

// What would break the fixed columns or the lines (blanks, controls) or drive the terminal
// becomes "?"; other characters pass, so the name the program cuts out is the name SEND is
// given back.
std::string ShownName(const std::string& user, std::vector<std::string>& notices) {
    std::string shown = ListingText(user, false);
    // Notices quote this form, so control bytes in a raw name are not copied into them.
    const std::string quoted = PrintableName(user, kNoticeNameCap);
    if (shown != user) {
        notices.push_back("userlist: login name " + quoted +
                          " holds blanks or control characters; listed with ? for them");
    }
    if (shown == kEveryoneGroup) {
        // Sent to as it stands, it would reach every user.
        shown += '?';
        notices.push_back("userlist: login name " + quoted +
                          " is the name of the group of all users; listed as " + shown);
    }
    if (shown.size() > kNameWidth) {
        shown.resize(kNameWidth);
        notices.push_back("userlist: login name " + quoted + " is longer than " +
                          std::to_string(kNameWidth) + " characters; listed cut to " +
                          PrintableName(shown, kNameWidth));
    }
    return shown;
}

// A login whose time is not known (0) is not taken for the earliest.
bool Earlier(const LoginRecord& login, const LoginRecord& than) {
    // Equal times and two unknown times give false, so the record found first stays.
    return login.loginTime > 0 && (than.loginTime == 0 || login.loginTime < than.loginTime);
}

std::map<std::string, LoginRecord> EarliestLoginPerUser(const std::vector<LoginRecord>& logins) {
    std::map<std::string, LoginRecord> users;
    for (const LoginRecord& login : logins) {
        // try_emplace leaves an existing entry alone. The whole record is replaced, so terminal
        // and time come from the same login: times 0, 900, 500 leave the one with 500.
        const auto [place, added] = users.try_emplace(login.user, login);
        if (!added && Earlier(login, place->second)) place->second = login;
    }
    return users;
}

}  // namespace

std::string FormatLoginTime(std::int64_t secondsSinceEpoch) {
    const auto when = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    char text[32] = {};
    // A time that cannot be converted or formatted gives an empty text.
    if (localtime_r(&when, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) {
        return "";
    }
    return text;
}

UserTable FormatUserTable(const std::string& hostName, const std::vector<LoginRecord>& logins) {
    const std::map<std::string, LoginRecord> users = EarliestLoginPerUser(logins);
    UserTable table;
    table.text = Heading(hostName);
    // Written in place into room for every line: grown by doubling, the text was copied
    // and its pages touched again and again.
    constexpr std::size_t kLineLength =
        kConnectionWidth + 2 + kNameWidth + 2 + kLoginTimeWidth + sizeof "\r\n" - 1;
    // A full line is 10 + 2 + 15 + 2 + 16 + 2 = 47 bytes, so 100 users reserve 4700 bytes beyond
    // the heading already written.
    table.text.reserve(table.text.size() + users.size() * kLineLength);
    for (const auto& [user, login] : users) {
        const std::string connection =
            login.line.empty() ? "-" : PrintableName(login.line, kConnectionWidth);
        // An unknown time stays empty, as formatting 0 would show the epoch as a login time.
        const std::string loginTime = login.loginTime > 0 ? FormatLoginTime(login.loginTime) : "";
        AppendTableLine(table.text, connection, ShownName(user, table.notices), loginTime);
    }
    return table;
}

}  // namespace qw::netware
