// --help and --version of the three installed programs: on standard output, status 0, no
// terminal needed, whatever else stands beside them. Every other word leaves each program
// doing what it always did.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "quillwire_version.hpp"
#include "tests/support/named_cases.hpp"
#include "tests/support/tmux_session.hpp"

namespace qw::test {
namespace {

struct InformationCase {
    const char* name;
    std::vector<std::string> argv;
    int status;
    std::string begins;  // standard output
    std::string ends;
};

void PrintTo(const InformationCase& c, std::ostream* os) {
    qw::test::PrintCase(c, os);
}

// Only the start of the help text: callers append the argument summary where they want it checked
// too, while the "/B --help" case stops at the program's name.
std::string Help(const std::string& name) {
    return "\nUsage:\n " + name;
}
std::string HelpEnd(const std::string& name) {
    return "\nFor more details see " + name + "(1).\n";
}
// The literals and macros after the first + are joined by the compiler before the addition, so
// both macros must expand to string literals.
std::string Version(const std::string& name) {
    return name + " (Quillwire) " QW_VERSION "\n" QW_LICENCE_NOTICE;
}

// The host name up to its first dot, so "fs1.lan" gives "fs1"; a name without a dot is kept whole,
// because substr accepts npos as a length.
std::string ThisHost() {
    char name[256] = {};
    // One byte less than the buffer is offered, so the last zero remains as terminator even when
    // the name is cut short.
    gethostname(name, sizeof name - 1);
    const std::string host = name;
    return host.substr(0, host.find('.'));
}

const InformationCase kCases[] = {
    {"quillwire --help",
     {QW_PROGRAM, "--help"},
     0,
     Help("quillwire") + " [/B]\n",
     HelpEnd("quillwire")},
    {"quillwire --version", {QW_PROGRAM, "--version"}, 0, Version("quillwire"), ""},
    {"quillwire -h", {QW_PROGRAM, "-h"}, 0, Help("quillwire") + " [/B]\n", HelpEnd("quillwire")},
    {"quillwire -V", {QW_PROGRAM, "-V"}, 0, Version("quillwire"), ""},
    {"quillwire /B --help",
     {QW_PROGRAM, "/B", "--help"},
     0,
     Help("quillwire"),
     HelpEnd("quillwire")},
    {"quillwire, the first of the two",
     {QW_PROGRAM, "x", "--version", "--help"},
     0,
     Version("quillwire"),
     ""},
    // Other words are ignored: without a terminal the program only says it needs one.
    {"quillwire --helpme", {QW_PROGRAM, "--helpme", "-v", "-H", "/?"}, 1, "", ""},
    {"userlist --help",
     {QW_USERLIST_PROGRAM, "--help"},
     0,
     Help("userlist") + "\n",
     HelpEnd("userlist")},
    {"userlist --version", {QW_USERLIST_PROGRAM, "--version"}, 0, Version("userlist"), ""},
    {"userlist -h", {QW_USERLIST_PROGRAM, "-h"}, 0, Help("userlist") + "\n", HelpEnd("userlist")},
    {"userlist -V", {QW_USERLIST_PROGRAM, "-V"}, 0, Version("userlist"), ""},
    {"userlist ignores other words",
     {QW_USERLIST_PROGRAM, "--all"},
     0,
     "User Information for Server ",
     "\r\n"},
    {"SEND --help",
     {QW_SEND_PROGRAM, "--help"},
     0,
     Help("SEND") + " MESSAGE SERVER/NAME\n",
     HelpEnd("SEND")},
    {"SEND --version", {QW_SEND_PROGRAM, "--version"}, 0, Version("SEND"), ""},
    {"SEND -h",
     {QW_SEND_PROGRAM, "-h"},
     0,
     Help("SEND") + " MESSAGE SERVER/NAME\n",
     HelpEnd("SEND")},
    {"SEND -V", {QW_SEND_PROGRAM, "-V"}, 0, Version("SEND"), ""},
    // With a target, "--help" is the message, for a user not logged in here (which standard
    // error says): nothing is answered.
    {"SEND --help as the message",
     {QW_SEND_PROGRAM, "--help", ThisHost() + "/no-such-user"},
     1,
     "",
     ""},
    {"SEND --version and a bad target", {QW_SEND_PROGRAM, "--version", "no-slash"}, 2, "", ""},
};

class Information : public ::testing::TestWithParam<InformationCase> {};

TEST_P(Information, AnsweredOnStandardOutput) {
    const InformationCase& c = GetParam();
    const qw::test::CommandResult result = qw::test::RunCommand(c.argv);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.output.starts_with(c.begins)) << result.output;
    EXPECT_TRUE(result.output.ends_with(c.ends)) << result.output;
    // Every string starts and ends with the empty string, so without this check a case that
    // expects silence would pass whatever was printed.
    if (c.begins.empty() && c.ends.empty()) {
        EXPECT_EQ(result.output, "");
    }
}

INSTANTIATE_TEST_SUITE_P(ThreePrograms, Information, ::testing::ValuesIn(kCases),
                         qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
