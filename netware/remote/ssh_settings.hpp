// How the stand-ins reach other hosts: the user's own OpenSSH client, in batch mode, with
// host keys checked strictly and one shared connection per host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw::netware {

struct SshSettings {
    std::string program;  // an absolute path, "" when there is none
    std::vector<std::string> options;
    int connectTimeout = 5;
    int persistSeconds = 60;
    std::string controlDirectory;  // "" when connections are not shared
    std::string notice;            // why they are not, for standard error
    std::string problem;           // when not "": ssh is not run, and this line says why
    // Inside the control directory, for a run of the program: its sockets and markers.
    // "" for a stand-in run by hand, which shares the control directory itself.
    std::string runDirectory;
};

// From the environment. The ssh program is looked up in the PATH's absolute directories
// only. The control directory is made (mode 0700) when missing and used
// only when it is a directory of the user's that nobody else can enter.
SshSettings SshSettingsFromEnvironment();

// Where the control sockets go: the run's directory when there is one.
std::string SocketDirectory(const SshSettings& settings);

// False when QUILLWIRE_SSH is "none": then only this host is attached.
bool RemoteHostsEnabled();

// localhost, 127.0.0.1, ::1, the host name as the system has it, its first part, a dotted
// name's canonical form, or one of the names QUILLWIRE_LOCAL_SERVERS lists (blank or comma
// separated), in any case.
bool IsThisHost(std::string_view server);

// Letters, digits, ".", "-" and "_", not starting with "-" or ".": a name ssh can only take
// as a host name (or a Host entry of the user's configuration), never as an option.
bool IsHostName(std::string_view server);

// The ssh command line that runs remoteWords on server; the words are fixed by the
// stand-ins and never hold anything the user typed.
std::vector<std::string> SshCommand(const SshSettings& settings, const std::string& server,
                                    const std::vector<std::string>& remoteWords);

}  // namespace qw::netware
