// Finding a program on a PATH the way the system's exec functions do, without a shell.
#include "platform/process.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace qw::pc {
namespace {

namespace fs = std::filesystem;

class FindOnPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qw-path-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        for (const char* sub : {"a", "b", "c"}) fs::create_directory(dir / sub);
        MakeFile(dir / "a" / "plain", fs::perms::owner_read | fs::perms::owner_write);
        MakeFile(dir / "b" / "plain", fs::perms::owner_all);
        MakeFile(dir / "b" / "tool", fs::perms::owner_all);
        fs::create_directory(dir / "a" / "tool");  // a directory is no program
        savedCwd = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(savedCwd);
        fs::remove_all(dir);
    }
    static void MakeFile(const fs::path& path, fs::perms perms) {
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, perms);
    }
    std::string In(const char* sub) const { return (dir / sub).string(); }

    fs::path dir, savedCwd;
};

TEST_F(FindOnPathTest, SkipsWhatCannotRunAndTakesTheFirstThatCan) {
    std::string path = In("a") + ":" + In("b");
    EXPECT_EQ(FindOnPath("plain", path, "/"), In("b") + "/plain");
    EXPECT_EQ(FindOnPath("tool", path, "/"), In("b") + "/tool");
    EXPECT_EQ(FindOnPath("tool", In("c"), "/"), "");
    EXPECT_EQ(FindOnPath("", path, "/"), "");
}

// Empty and relative entries count from the directory the user started in, whatever the
// current directory is by then; the result names the file wherever the program moves.
TEST_F(FindOnPathTest, EmptyAndRelativeEntriesCountFromTheStartDirectory) {
    fs::current_path(dir / "b");  // holds a tool too: it must not be found through ""
    const std::string start = In("c");
    MakeFile(dir / "c" / "here", fs::perms::owner_all);
    fs::create_directory(dir / "c" / "sub");
    MakeFile(dir / "c" / "sub" / "deeper", fs::perms::owner_all);
    EXPECT_EQ(FindOnPath("tool", In("c") + "::" + In("a"), start), "");
    EXPECT_EQ(FindOnPath("here", In("a") + "::", start), start + "/here");
    EXPECT_EQ(FindOnPath("deeper", "sub", start), start + "/sub/deeper");
    EXPECT_EQ(FindOnPath("tool", "", start), "");  // an empty PATH is one empty entry
    EXPECT_EQ(FindOnPath("here", "", start), start + "/here");
}

TEST_F(FindOnPathTest, ANameWithASlashIsTakenAsItIs) {
    EXPECT_EQ(FindOnPath(In("b") + "/tool", "", "/"), In("b") + "/tool");
    EXPECT_EQ(FindOnPath(In("a") + "/plain", In("b"), "/"), "");
    EXPECT_EQ(FindOnPath("b/tool", "", dir.string()), In("b") + "/tool");
}

TEST(EnvironmentStrings, AreNameEqualsValue) {
    EXPECT_EQ(EnvironmentStrings({{"A", "1"}, {"PATH", "/x:/y"}, {"E", ""}}),
              (std::vector<std::string>{"A=1", "E=", "PATH=/x:/y"}));
}

}  // namespace
}  // namespace qw::pc
