/*
 * Checks the words of a setting against a fixed list of ssh options and rebuilds them in one
 * uniform form. CheckSshOptions hands them to a Checker, whose Run passes one option at a time to
 * Option; Value, KeyValue and Path then judge what belongs to it. Each refusal goes through
 * Refuse, and the problem it records ends the loop and empties the list. SettingPath holds the
 * path rule on its own, so that other settings can use it as well.
 */
#include "netware/remote/ssh_options.hpp"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "base/environment/environment_names.hpp"
#include "netware/local/terminal_text.hpp"
#include "netware/remote/ssh_settings.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kShownCap = 64;

// Keys whose value is a file.
constexpr std::string_view kPathKeys[] = {"CertificateFile", "IdentityFile", "UserKnownHostsFile"};

// Sizes are compared first: strncasecmp gets only a's length, and a view need not end in a null
// byte.
bool SameKey(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool IsAnyOf(std::string_view key, const auto& keys) {
    return std::any_of(std::begin(keys), std::end(keys),
                       [key](std::string_view known) { return SameKey(key, known); });
}

// Refuses "022" for its leading zero, "22x" because the number ends early, and "70000" by range.
bool IsPort(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return !text.empty() && text[0] != '0' && error == std::errc{} &&
           end == text.data() + text.size() && port >= 1 && port <= 65535;
}

// A value ssh cannot take for another option or word: printable, not starting with "-".
bool IsPlainValue(std::string_view text) {
    // Bytes from 0x80 up fail whether char is signed (then they are below ' ') or unsigned (then
    // above 0x7F).
    return !text.empty() && text[0] != '-' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// Good for a single Run, since at_ and result_ are never reset. It keeps references, so the words
// and home must outlive it.
class Checker {
  public:
    Checker(const std::vector<std::string>& words, const std::string& home)
        : words_(words), home_(home) {}

    CheckedSshOptions Run() {
        while (at_ < words_.size() && result_.problem.empty()) Option(words_[at_++]);
        // All or nothing: options accepted before the refused one are dropped too.
        if (!result_.problem.empty()) result_.options.clear();
        return result_;
    }

  private:
    void Option(const std::string& word) {
        // Whole words only: a bundle such as "-4C" falls through and is refused, as '4' is not
        // among the flags below.
        if (word == "-4" || word == "-6" || word == "-C") {
            result_.options.push_back(word);
            return;
        }
        const char flag = word.size() >= 2 && word[0] == '-' ? word[1] : '\0';
        if (flag == '\0' || std::string_view("pliFo").find(flag) == std::string_view::npos) {
            Refuse(word, "is not allowed");
            return;
        }
        const std::string option = word.substr(0, 2);
        // "-p2222" and "-p" "2222" both end up as the two words "-p" and "2222".
        std::string value = word.substr(2);
        if (value.empty()) {
            if (at_ == words_.size()) return Refuse(option, "needs a value");
            // Run has already moved at_ past the flag, so this takes the next word, whatever it
            // looks like; the check of the value refuses "-p -4".
            value = words_[at_++];
        }
        // Without a checked value Refuse has already been called, and nothing is added.
        if (const std::optional<std::string> checked = Value(flag, option, value)) {
            result_.options.push_back(option);
            result_.options.push_back(*checked);
        }
    }

    std::optional<std::string> Value(char flag, const std::string& option,
                                     const std::string& value) {
        switch (flag) {
            case 'p':
                if (IsPort(value)) return value;
                break;
            case 'l':
                // A login name is held to the rule for host names, which keeps out a leading "-",
                // blanks and "@".
                if (IsHostName(value)) return value;
                break;
            case 'i':
            case 'F':
                return Path(option + " " + value, value);
            default:
                return KeyValue(value);
        }
        Refuse(option + " " + value, "is not a valid value");
        return std::nullopt;
    }

    std::optional<std::string> KeyValue(const std::string& text) {
        const std::size_t equals = text.find('=');
        // Without "=" the key is the whole text, so the list is consulted first: "Port" alone
        // needs a value, while an unlisted key is not allowed with or without one.
        const std::string key = text.substr(0, equals);
        if (!IsAnyOf(key, kSafeOptionKeys)) {
            Refuse("-o " + key, "is not allowed");
            return std::nullopt;
        }
        if (equals == std::string::npos) {
            Refuse("-o " + key, "needs =VALUE");
            return std::nullopt;
        }
        const std::string value = text.substr(equals + 1);
        if (IsAnyOf(key, kPathKeys)) {
            const std::optional<std::string> path = Path("-o " + text, value);
            // Rebuilt because the path may have changed: with home /home/u, "IdentityFile=~/k"
            // becomes "IdentityFile=/home/u/k".
            if (path) return key + "=" + *path;
            return std::nullopt;
        }
        if (SameKey(key, "Port") ? IsPort(value) : IsPlainValue(value)) return text;
        Refuse("-o " + text, "is not a valid value");
        return std::nullopt;
    }

    std::optional<std::string> Path(const std::string& shown, const std::string& value) {
        std::optional<std::string> path = SettingPath(value, home_);
        if (!path) Refuse(shown, "is not a path from / or ~/");
        return path;
    }

    // option is one word, or an option and its value.
    void Refuse(const std::string& option, const char* why) {
        // Only the first blank separates option from value; each part goes through PrintableName
        // with its own cap.
        const std::size_t blank = option.find(' ');
        std::string shown = PrintableName(option.substr(0, blank), kShownCap);
        if (blank != std::string::npos) {
            shown += ' ';
            shown += PrintableName(option.substr(blank + 1), kShownCap);
        }
        result_.problem = std::string(environment::kSshOptions) + ": " + shown + " " + why;
    }

    const std::vector<std::string>& words_;
    const std::string& home_;
    std::size_t at_ = 0;
    CheckedSshOptions result_;
};

}  // namespace

std::string HomeDirectory() {
    const passwd* entry = getpwuid(getuid());
    // A home that is not absolute counts as none, so "~/" can never turn into a relative path.
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return "";
    return entry->pw_dir;
}

std::optional<std::string> SettingPath(std::string_view text, const std::string& home) {
    if (text.starts_with('/')) return std::string(text);
    if (!text.starts_with("~/") || home.empty()) return std::nullopt;
    // With home "/" no second slash is added: "~/x" becomes "/x".
    return home + (home.ends_with('/') ? "" : "/") + std::string(text.substr(2));
}

CheckedSshOptions CheckSshOptions(const std::vector<std::string>& words, const std::string& home) {
    return Checker(words, home).Run();
}

}  // namespace qw::netware
