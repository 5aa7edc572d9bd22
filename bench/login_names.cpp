#include "bench/login_names.hpp"

#include <cstdint>
#include <cstdio>
#include <set>

namespace qw::bench {

namespace {

// A small fixed generator: the same names on every machine and library.
class Draw {
  public:
    std::uint32_t Next(std::uint32_t bound) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33) % bound;
    }

  private:
    std::uint64_t state_ = 0x5eed;
};

const char* const kFirst[] = {"ael",  "anna", "bo",   "carl", "dana", "eli", "finn", "gwen",
                              "hugo", "ida",  "jo",   "kim",  "lena", "max", "nora", "olaf",
                              "pia",  "quin", "rosa", "sven", "tess", "ulf", "vera", "wim"};
const char* const kLast[] = {"rosdan", "chaeljo", "smith",    "nguyen", "okafor", "berg",
                             "li",     "moreau",  "kowalski", "tanaka", "o",      "fitzgerald",
                             "haddad", "ivanov",  "kaur",     "lund",   "mbeki",  "novak",
                             "petrov", "quist",   "reyes",    "silva",  "wu",     "zimmer"};

std::string OneName(Draw& draw) {
    const std::string first = kFirst[draw.Next(std::size(kFirst))];
    const std::string last = kLast[draw.Next(std::size(kLast))];
    std::string name;
    switch (draw.Next(5)) {
        case 0:  // initial and surname: jsmith
            name = first.substr(0, 1) + last;
            break;
        case 1:  // first name and initial: annas
            name = first + last.substr(0, 1);
            break;
        case 2:  // pieces of both: bchaeljo
            name = first.substr(0, 1 + draw.Next(2)) + last.substr(0, 2 + draw.Next(5));
            break;
        case 3:  // a first name with digits: eli42
            name = first + std::to_string(draw.Next(100));
            break;
        default:  // first and last together: danaberg
            name = first + last;
            break;
    }
    return name.substr(0, 15);
}

}  // namespace

std::vector<std::string> VariedLoginNames(int count) {
    Draw draw;
    std::set<std::string> taken;
    std::vector<std::string> names;
    while (static_cast<int>(names.size()) < count) {
        std::string name = OneName(draw);
        // Taken already: a digit more, as an administrator would give it.
        while (taken.count(name) != 0 && name.size() < 15) name += std::to_string(draw.Next(10));
        if (taken.insert(name).second) names.push_back(name);
    }
    return names;
}

std::vector<std::string> NumberedLoginNames(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "USER%03d", i);
        names.emplace_back(name);
    }
    return names;
}

}  // namespace qw::bench
