// Looking up the accounts of many recipients at once gives what asking for each by name
// gives, for every account there is and for names without one.
#include "netware/local/account_ids.hpp"

#include <gtest/gtest.h>
#include <pwd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

using netware::AccountIds;
using netware::LookUpAccounts;

// Compares a lookup of many account names at once with asking the system for one name at a time.
// ByName() is the yardstick and turns a name without an account into an empty optional;
// EveryAccountName() supplies the largest case from the account database itself. The test checks
// both directions: names asked for are in the result with the right id, and the result holds no
// others.
std::optional<uid_t> ByName(const std::string& name) {
    const passwd* account = getpwnam(name.c_str());
    if (account == nullptr) return std::nullopt;
    return account->pw_uid;
}

std::vector<std::string> EveryAccountName() {
    // The names are copied into strings because the next getpwent() may overwrite the record it
    // returned before.
    std::vector<std::string> names;
    setpwent();
    while (const passwd* account = getpwent()) names.emplace_back(account->pw_name);
    endpwent();
    return names;
}

struct LookUpCase {
    std::string name;
    std::vector<std::string> names;
};

void PrintTo(const LookUpCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

class LookUpAccountsTest : public ::testing::TestWithParam<LookUpCase> {};

TEST_P(LookUpAccountsTest, AgreesWithALookUpByNameForEachNameOnce) {
    const std::vector<std::string>& names = GetParam().names;
    const AccountIds ids = LookUpAccounts(names);
    std::size_t distinct = 0;
    for (const std::string& name : names) {
        const auto found = ids.find(name);
        // A name without an account must still have an entry, one that holds no id, rather than be
        // left out.
        ASSERT_NE(found, ids.end()) << name;
        EXPECT_EQ(found->second, ByName(name)) << name;
    }
    for (const auto& [name, id] : ids) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        ++distinct;
    }
    EXPECT_EQ(ids.size(), distinct);
}

// Repeated names share one entry: the nine names of "ManyMixed" make seven. The last case depends
// on the machine, as its names are read from the account database when the tests are registered.
INSTANTIATE_TEST_SUITE_P(
    Names, LookUpAccountsTest,
    ::testing::Values(LookUpCase{"Nobody", {}}, LookUpCase{"OneAccount", {"root"}},
                      LookUpCase{"OneWithout", {"qw-no-such-account"}},
                      LookUpCase{"FewRepeated", {"root", "root", "qw-no-such-account"}},
                      // enough names for one pass over the accounts
                      LookUpCase{"ManyMixed",
                                 {"daemon", "qw-none-1", "root", "qw-none-2", "bin", "root",
                                  "qw-none-1", "nobody", ""}},
                      LookUpCase{"EveryAccountThereIs", EveryAccountName()}),
    qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
