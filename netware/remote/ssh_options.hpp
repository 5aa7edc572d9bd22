// What a setting may hand to ssh: only options that cannot undo the fixed ones (for ssh's
// one-letter flags the last one given wins), and no path read from the working directory,
// which is the program's file directory and perhaps shared.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qw::netware {

// The home directory of the real user, from the password database (as ssh itself expands
// "~"); "" when there is none.
std::string HomeDirectory();

// A file named in a setting: an absolute path as it is, "~/..." under home; nothing for
// anything else (a relative path, "~user", or "~/" without a home).
std::optional<std::string> SettingPath(std::string_view text, const std::string& home);

struct CheckedSshOptions {
    std::vector<std::string> options;  // as ssh is to get them, "~/" expanded
    std::string problem;               // one line naming the refused option; "" when none
};

// Allowed: -4, -6, -C, -p PORT, -l LOGIN, -i FILE, -F FILE and -o KEY=VALUE for the keys
// kSafeOptionKeys names, a value attached or as the next word.
CheckedSshOptions CheckSshOptions(const std::vector<std::string>& words, const std::string& home);

// The -o keys a setting may give, in ssh's spelling (ssh takes them in any case).
inline constexpr std::string_view kSafeOptionKeys[] = {"AddressFamily",
                                                       "CertificateFile",
                                                       "Compression",
                                                       "ConnectionAttempts",
                                                       "HostKeyAlias",
                                                       "IdentitiesOnly",
                                                       "IdentityFile",
                                                       "Port",
                                                       "PreferredAuthentications",
                                                       "PubkeyAuthentication",
                                                       "User",
                                                       "UserKnownHostsFile"};

}  // namespace qw::netware
