// The name that stands for every user logged in: SEND takes it, and only it, for the group.
#pragma once

#include <string_view>

namespace qw::netware {

inline constexpr std::string_view kEveryoneGroup = "EVERYONE";

}  // namespace qw::netware
