// The SEND command line, server names and terminal lines: the pure checks in front of any
// delivery.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "netware/local/host_names.hpp"
#include "netware/local/send_delivery.hpp"
#include "netware/local/terminal_device.hpp"
#include "netware/programs/send_request.hpp"

namespace qw::netware {
namespace {

// The command takes exactly two arguments, and the second is split at its first slash: "FS1/a/b"
// gives server "FS1" and name "a/b". A message is taken as it stands, so an empty one, "--help"
// and a byte that is not valid UTF-8 all pass, while an empty server or name refuses the whole
// line.
TEST(ParseSendArguments, TakesMessageServerAndName) {
    struct ArgumentCase {
        std::vector<std::string> arguments;
        std::optional<std::vector<std::string>> parsed;  // message, server, name
    };
    using Parts = std::vector<std::string>;
    const std::vector<ArgumentCase> cases = {
        {{"Hi\xFFthere", "FS1/JOE"}, Parts{"Hi\xFFthere", "FS1", "JOE"}},
        {{"--help", "FS1/JOE"}, Parts{"--help", "FS1", "JOE"}},
        {{"", "FS1/JOE"}, Parts{"", "FS1", "JOE"}},
        {{"Hi", "FS1/a/b"}, Parts{"Hi", "FS1", "a/b"}},
        {{}, std::nullopt},
        {{"Hi"}, std::nullopt},
        {{"Hi", "FS1/JOE", "more"}, std::nullopt},
        {{"Hi", "FS1"}, std::nullopt},
        {{"Hi", "FS1/"}, std::nullopt},
        {{"Hi", "/JOE"}, std::nullopt},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const std::optional<SendRequest> request = ParseSendArguments(c.arguments);
        // A mismatch ends the test here, so past this line c.parsed holds a value whenever request
        // does, and the comparison below may dereference it.
        ASSERT_EQ(request.has_value(), c.parsed.has_value());
        if (!request) continue;
        EXPECT_EQ((Parts{request->message, request->server, request->name}), *c.parsed);
    }
}

// In any other case it is a login: a login named "everyone" must not turn a message for it
// into one for all.
TEST(IsEveryone, TheExactNameAlone) {
    EXPECT_TRUE(IsEveryone("EVERYONE"));
    EXPECT_FALSE(IsEveryone("everyone"));
    EXPECT_FALSE(IsEveryone("EveryOne"));
    // One name a character longer and one cut short rule out a match on a prefix in either
    // direction.
    EXPECT_FALSE(IsEveryone("EVERYONE2"));
    EXPECT_FALSE(IsEveryone("EVERY"));
}

// A server name matches the whole host name or the part before its first dot, without regard to
// case. "vm.example" is a prefix of "vm.example.org" but neither of the two, so it fails, as do
// "v" and the empty name.
TEST(ServerMatches, HostNameShortOrFullInAnyCase) {
    struct ServerCase {
        const char* server;
        const char* host;
        bool matches;
    };
    const std::vector<ServerCase> cases = {
        {"vm", "vm", true},
        {"VM", "vm", true},
        {"vm", "vm.example.org", true},
        {"VM.Example.ORG", "vm.example.org", true},
        {"vm.example", "vm.example.org", false},
        {"vm.other.org", "vm.example.org", false},
        {"mars", "vm", false},
        {"", "vm", false},
        {"v", "vm", false},
    };
    for (const ServerCase& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " / " + c.host);
        EXPECT_EQ(ServerMatches(c.server, c.host), c.matches);
    }
}

TEST(DeviceComponents, OnlyPlainNamesUnderDev) {
    using Parts = std::vector<std::string>;
    struct LineCase {
        const char* line;
        std::optional<Parts> components;
    };
    // A leading "/dev/" is dropped and the rest split at slashes, so "/dev/pts/3" and "pts/3" give
    // the same parts. One bad part refuses the whole line: an empty one as in "pts//3", a dot
    // name, or a colon, space or newline.
    const std::vector<LineCase> cases = {
        {"pts/3", Parts{"pts", "3"}},
        {"tty1", Parts{"tty1"}},
        {"/dev/pts/3", Parts{"pts", "3"}},
        {"ttyUSB0", Parts{"ttyUSB0"}},
        {"", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"pts/../../etc/passwd", std::nullopt},
        {"..", std::nullopt},
        {"./tty1", std::nullopt},
        {"pts//3", std::nullopt},
        {"pts/3/", std::nullopt},
        {":0", std::nullopt},
        {"pts/3\n", std::nullopt},
        {"tty 1", std::nullopt},
    };
    for (const LineCase& c : cases) {
        // Wrapped in a std::string, the line is printed as quoted text with its newline escaped; a
        // bare char pointer would print its address too.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.line)));
        EXPECT_EQ(DeviceComponents(c.line), c.components);
    }
}

}  // namespace
}  // namespace qw::netware
