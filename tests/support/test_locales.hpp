// Locales of other character sets for tests: compiled with localedef into a scratch folder
// and found there through LOCPATH, so the machine needs none of them installed.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace qw::test {

// Compiles the locale (such as "pl_PL") in a character set (such as "ISO-8859-2") into
// folder; returns its name, or "" when localedef or the locale's sources are missing.
inline std::string CompileLocale(const std::filesystem::path& folder, const std::string& locale,
                                 const std::string& charset) {
    std::string name = locale + "." + charset;
    if (std::filesystem::exists(folder / name)) return name;
    const std::string command = "localedef -i " + locale + " -f " + charset + " '" +
                                (folder / name).string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(folder / name)) return "";
    return name;
}

// Sets LC_CTYPE for the lifetime of the object, from folder when one is given, and puts the
// previous one back.
class ScopedLocale {
  public:
    explicit ScopedLocale(const std::string& name, const std::filesystem::path& folder = {})
        : previous_(std::setlocale(LC_CTYPE, nullptr)) {
        const char* path = std::getenv("LOCPATH");
        const std::optional<std::string> oldPath =
            path ? std::optional<std::string>(path) : std::nullopt;
        if (!folder.empty()) setenv("LOCPATH", folder.c_str(), 1);
        set_ = std::setlocale(LC_CTYPE, name.c_str()) != nullptr;
        if (oldPath) {
            setenv("LOCPATH", oldPath->c_str(), 1);
        } else {
            unsetenv("LOCPATH");
        }
    }
    ~ScopedLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    bool set() const { return set_; }

  private:
    std::string previous_;
    bool set_ = false;
};

}  // namespace qw::test
