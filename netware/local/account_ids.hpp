// The user ids of the accounts a message is for, each account looked up once.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qw::netware {

using AccountIds = std::map<std::string, std::optional<uid_t>>;

// Every name once, nothing for a name without an account. Many names are found in one pass
// over the account database (looking each up alone rescans the password file every time);
// what that pass does not show (a directory service that does not list its accounts) is
// asked for by name.
AccountIds LookUpAccounts(const std::vector<std::string>& names);

}  // namespace qw::netware
