/*
 * Checks the folder helpers against the real file system and environment: the executable's own
 * folder, the per-user data folder worked out from XDG_DATA_HOME and HOME, and the existence and
 * creation tests. ScopedEnv sets or unsets a variable only for its block, so each case sees
 * exactly the environment it names.
 */
#include "Folders.h"

#include "../support/ScopedEnv.h"
#include "TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(FoldersTest, ProgramFolderIsTheFolderOfThisExecutable)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(FolderExists(folder));
    // Holds only while the test binary sits in a tests/platform folder.
    EXPECT_NE(folder.find("/tests/platform/"), std::string::npos) << folder;
}

TEST(FoldersTest, LocalAppDataFolderFollowsTheXdgRules)
{
    {
        ScopedEnv data("XDG_DATA_HOME", "/data/home/");
        ScopedEnv home("HOME", "/home/u1");
        // An absolute XDG_DATA_HOME wins over HOME and loses its trailing slash.
        EXPECT_EQ(LocalAppDataFolder(), "/data/home");
    }
    {
        // A relative XDG_DATA_HOME is ignored as if it were unset, and HOME's trailing slash is
        // not doubled.
        ScopedEnv data("XDG_DATA_HOME", "relative/path");
        ScopedEnv home("HOME", "/home/u1/");
        EXPECT_EQ(LocalAppDataFolder(), "/home/u1/.local/share");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/u1");
        EXPECT_EQ(LocalAppDataFolder(), "/home/u1/.local/share");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/");
        // With HOME at the root, the result must not start with two slashes.
        EXPECT_EQ(LocalAppDataFolder(), "/.local/share");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", "");
        ScopedEnv home("HOME", nullptr);
        // An empty XDG_DATA_HOME and no HOME leave nothing to build on, so the result is empty
        // rather than a relative path.
        EXPECT_EQ(LocalAppDataFolder(), "");
    }
}

TEST(FoldersTest, ExistenceTestsAndFolderCreation)
{
    TempFolder temp;
    const std::string file = temp.file("file.txt");
    std::ofstream(file) << "x";
    EXPECT_TRUE(FolderExists(temp.path()));
    EXPECT_TRUE(FolderExists(temp.path() + "/"));
    EXPECT_FALSE(FolderExists(file));
    EXPECT_FALSE(FolderExists(temp.file("absent")));
    EXPECT_FALSE(FolderExists(""));
    EXPECT_TRUE(FileOrFolderExists(file));
    EXPECT_TRUE(FileOrFolderExists(temp.path()));
    EXPECT_FALSE(FileOrFolderExists(temp.file("absent")));

    EXPECT_TRUE(CreateFolder(temp.file("new")));
    EXPECT_TRUE(FolderExists(temp.file("new")));
    // Creating a folder that already exists counts as success.
    EXPECT_TRUE(CreateFolder(temp.file("new")));  // exists already
    EXPECT_FALSE(CreateFolder(file));             // a file is in the way
    EXPECT_FALSE(CreateFolder(temp.file("a/b"))); // parents are not created
    EXPECT_FALSE(FolderExists(temp.file("a")));
}

} // namespace
