/*
 * Settles where the temporary file goes, then tries numbered names there in turn until one can be
 * created, returning the name with its open descriptor.
 */
#include "main/temp_file.hpp"

#include <climits>

#include "console/dos_services.hpp"
#include "console/errors.hpp"

namespace qw {

namespace {

constexpr int kLastNumber = SHRT_MAX;  // the counter is a 16-bit integer

}  // namespace

std::string TempFilePrefix(const std::string& fileDir, const std::string& startDir) {
    if (fileDir.empty()) return {};
    std::string prefix = fileDir;
    if (prefix.back() != '/') prefix += '/';
    // With startDir "/srv" and fileDir "lists" this gives "/srv/lists/"; a startDir of "/" adds no
    // second slash.
    if (prefix.front() != '/') prefix = startDir + (startDir.ends_with('/') ? "" : "/") + prefix;
    return prefix;
}

TemporaryFile CreateTemporaryFile(const std::string& prefix) {
    for (int number = 1; number <= kLastNumber; ++number) {
        std::string name = prefix + "usertemp." + std::to_string(number);
        if (FileExists(name) != 0) continue;
        if (auto file = CreateNewFile(name)) return {name, std::move(*file)};
    }
    RaiseError(err::Overflow);
}

}  // namespace qw
