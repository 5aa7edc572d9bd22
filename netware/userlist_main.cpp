// userlist: this host's logged-in users, in the layout the program reads.
#include <cstdlib>
#include <iostream>
#include <string>

#include "netware/host_names.hpp"
#include "netware/login_records.hpp"
#include "netware/own_terminal.hpp"
#include "netware/user_table.hpp"

int main() {
    using namespace qw::netware;
    const LoginRecords records = ReadLoginRecords();
    if (!records.problem.empty()) std::cerr << "userlist: " << records.problem << "\n";
    // The caller at their own terminal, as SEND finds them: whoever is listed can be sent to.
    const auto logins = WithCaller(records.logins, CallerName(), OwnTerminal(records.logins));
    const UserTable table = FormatUserTable(HostName(), logins);
    for (const std::string& notice : table.notices) std::cerr << notice << "\n";
    std::cout << table.text << std::flush;
    return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}
