#include "netware/local/account_ids.hpp"

#include <pwd.h>

#include <cstddef>

namespace qw::netware {
namespace {

// Below this many names, asking for each by name is as quick as listing every account.
constexpr std::size_t kNamesWorthAPass = 4;

void TakeFromOnePass(AccountIds& ids) {
    std::size_t missing = ids.size();
    setpwent();
    while (missing > 0) {
        const passwd* account = getpwent();
        if (account == nullptr) break;
        const auto wanted = ids.find(account->pw_name);
        // The first entry of a name counts, as it does for a look-up by name.
        if (wanted == ids.end() || wanted->second) continue;
        wanted->second = account->pw_uid;
        --missing;
    }
    endpwent();
}

}  // namespace

AccountIds LookUpAccounts(const std::vector<std::string>& names) {
    AccountIds ids;
    for (const std::string& name : names) ids.try_emplace(name);
    if (ids.size() >= kNamesWorthAPass) TakeFromOnePass(ids);
    for (auto& [name, id] : ids) {
        if (id) continue;
        const passwd* account = getpwnam(name.c_str());
        if (account != nullptr) id = account->pw_uid;
    }
    return ids;
}

}  // namespace qw::netware
