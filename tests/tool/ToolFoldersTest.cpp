/*
 * Tests Tool's folder helpers against a temporary directory, with environment variables set
 * through ScopedEnv for the length of one test. GetLocalLowFolder builds a per-user folder ending
 * in "Lanzetta/" from XDG_DATA_HOME or HOME. It returns 1 or -1, and on -1 leaves its output
 * untouched. CreateDirectoryChain must create each folder whose path ends in a slash, within the
 * first 1023 bytes.
 */
#include "../support/ScopedEnv.h"
#include "Tool.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ToolFoldersTest, LocalLowFolderIsPreferredWhenItExists)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string base = temp.path().toStdString() + "/Users/u1/AppData/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base + "Local")));
    // XDG_DATA_HOME points at ".../Local". The sibling "LocalLow" is chosen only once it exists on
    // disk.
    ScopedEnv data("XDG_DATA_HOME", (base + "Local").c_str());

    std::string out;
    EXPECT_EQ(Tool::GetLocalLowFolder(out), 1);
    EXPECT_EQ(out, base + "Local/Lanzetta/");
    EXPECT_FALSE(Tool::FolderExists(out)); // not created here

    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base + "LocalLow")));
    EXPECT_EQ(Tool::GetLocalLowFolder(out), 1);
    EXPECT_EQ(out, base + "LocalLow/Lanzetta/");
}

TEST(ToolFoldersTest, LocalLowFolderOnAnOrdinaryLinuxHome)
{
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    // Without XDG_DATA_HOME, the folder is placed under HOME's .local/share.
    ScopedEnv home("HOME", "/home/u1");
    std::string out;
    EXPECT_EQ(Tool::GetLocalLowFolder(out), 1);
    EXPECT_EQ(out, "/home/u1/.local/share/Lanzetta/");
}

TEST(ToolFoldersTest, NoUsableFolderLeavesTheOutputAlone)
{
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    std::string out = "untouched";
    EXPECT_EQ(Tool::GetLocalLowFolder(out), -1);
    EXPECT_EQ(out, "untouched");
}

TEST(ToolFoldersTest, CreateDirectoryChainCreatesEveryFolderEndingInASlash)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::string root = temp.path().toStdString();
    // "c" has no trailing slash, so only a/ and a/b/ are created.
    Tool::CreateDirectoryChain(root + "/a/b/c");
    EXPECT_TRUE(Tool::FolderExists(root + "/a/"));
    EXPECT_TRUE(Tool::FolderExists(root + "/a/b/"));
    EXPECT_FALSE(Tool::FolderExists(root + "/a/b/c"));

    Tool::CreateDirectoryChain(root + "/a/b/c/"); // existing folders are fine
    EXPECT_TRUE(Tool::FolderExists(root + "/a/b/c"));

    // Only the first 1023 bytes of a path count.
    std::string longPath = root + "/d";
    while (longPath.size() < 1100) {
        longPath += "/123456789";
    }
    Tool::CreateDirectoryChain(longPath);
    // lastInside is the last slash at index 1022 or before, so its folder lies within the 1023
    // bytes. The folder ending at the first slash past that limit must not appear.
    const std::size_t lastInside = longPath.rfind('/', 1022);
    const std::size_t firstOutside = longPath.find('/', 1023);
    EXPECT_TRUE(Tool::FolderExists(longPath.substr(0, lastInside + 1)));
    EXPECT_FALSE(Tool::FolderExists(longPath.substr(0, firstOutside + 1)));
}

} // namespace
