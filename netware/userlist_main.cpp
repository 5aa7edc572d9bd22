// userlist: this host's logged-in users, in the layout the program reads.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "netware/host_names.hpp"
#include "netware/login_records.hpp"
#include "netware/own_terminal.hpp"
#include "netware/remote_frame.hpp"
#include "netware/remote_list.hpp"
#include "netware/ssh_settings.hpp"
#include "netware/user_table.hpp"

namespace {

std::string CallerName() {
    const passwd* account = getpwuid(getuid());
    return account != nullptr ? account->pw_name : "";
}

int ListThisHost() {
    using namespace qw::netware;
    const LoginRecords records = ReadLoginRecords();
    if (!records.problem.empty()) std::cerr << "userlist: " << records.problem << "\n";
    const Caller caller{CallerName(), OwnTerminal(records.logins)};
    const UserTable table = FormatUserTable(HostName(), records.logins, caller);
    for (const std::string& notice : table.notices) std::cerr << notice << "\n";
    std::cout << table.text << std::flush;
    return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

// The program names the chosen server in the environment; another host's list comes
// from that host's own userlist.
int main(int argc, char** argv) {
    using namespace qw::netware;
    if (argc == 2 && std::string_view(argv[1]) == kListServeWord) {
        std::cout << kListFrameVersion << "\n";
        return ListThisHost();
    }
    const char* server = std::getenv(kServerSetting);
    if (server != nullptr && *server != '\0' && !IsThisHost(server) && RemoteHostsEnabled()) {
        return ListRemoteHost(server);
    }
    return ListThisHost();
}
