// userlist: this host's logged-in users, in the layout the program reads.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "netware/host_names.hpp"
#include "netware/login_records.hpp"
#include "netware/own_terminal.hpp"
#include "netware/user_table.hpp"

namespace {

std::string CallerName() {
    const passwd* account = getpwuid(getuid());
    return account != nullptr ? account->pw_name : "";
}

}  // namespace

int main() {
    using namespace qw::netware;
    const LoginRecords records = ReadLoginRecords();
    if (!records.problem.empty()) std::cerr << "userlist: " << records.problem << "\n";
    const Caller caller{CallerName(), OwnTerminal(records.logins)};
    const UserTable table = FormatUserTable(HostName(), records.logins, caller);
    for (const std::string& notice : table.notices) std::cerr << notice << "\n";
    std::cout << table.text << std::flush;
    return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}
