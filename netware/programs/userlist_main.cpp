// userlist: the logged-in users of this host, or of the server the program names, in the
// layout the program reads.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "base/environment/environment_names.hpp"
#include "netware/local/host_names.hpp"
#include "netware/local/login_records.hpp"
#include "netware/local/own_terminal.hpp"
#include "netware/local/user_table.hpp"
#include "netware/programs/program_info.hpp"
#include "netware/programs/standard_streams.hpp"
#include "netware/remote/remote_frame.hpp"
#include "netware/remote/remote_list.hpp"
#include "netware/remote/run_directory.hpp"
#include "netware/remote/ssh_settings.hpp"

namespace {

int ListThisHost() {
    using namespace qw::netware;
    const LoginRecords records = ReadLoginRecords();
    if (!records.problem.empty()) std::cerr << "userlist: " << records.problem << "\n";
    // The caller at their own terminal, as SEND finds them: whoever is listed can be sent to.
    const auto logins = WithCaller(records.logins, CallerName(), OwnTerminal(records.logins));
    const UserTable table = FormatUserTable(HostName(), logins);
    for (const std::string& notice : table.notices) std::cerr << notice << "\n";
    std::cout << table.text << std::flush;
    return EXIT_SUCCESS;
}

// The program names the chosen server in the environment; another host's list comes
// from that host's own userlist.
int Answer(int argc, char** argv) {
    using namespace qw::netware;
    // Other arguments are ignored, as they always were.
    for (int i = 1; i < argc; ++i) {
        if (const auto request = InformationRequested(argv[i])) {
            return AnswerInformation(*request, "userlist", kUserlistHelp);
        }
    }
    // The program's last command of a run: its shared connections end with it.
    if (argc == 2 && std::string_view(argv[1]) == kEndRunWord) {
        EndRun(SshSettingsFromEnvironment());
        return EXIT_SUCCESS;
    }
    if (argc == 2 && std::string_view(argv[1]) == kListServeWord) {
        std::cout << kListFrameVersion << "\n";
        return ListThisHost();
    }
    const char* server = std::getenv(qw::environment::kServer);
    if (server != nullptr && *server != '\0' && !IsThisHost(server) && RemoteHostsEnabled()) {
        return ListRemoteHost(server);
    }
    return ListThisHost();
}

}  // namespace

int main(int argc, char** argv) {
    return qw::netware::StatusWithOutputWritten("userlist", Answer(argc, argv));
}
