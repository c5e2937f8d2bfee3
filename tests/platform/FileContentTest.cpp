#include "FileContent.h"

#include "TempFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Gives the file a modification time of its own, unlike any a write a moment ago gave.
void SetModified(const std::string& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class FileContentTest : public testing::Test
{
protected:
    TempFolder m_folder;
    std::string m_file = m_folder.file("content.ini");
};

TEST_F(FileContentTest, AFileIsMappedOrCopiedAsAsked)
{
    WriteText(m_file, "[A]\nk=1\n");
    const FileContent mapped(m_file, FileContent::Access::Map);
    EXPECT_EQ(mapped.status(), FileContent::Status::Read);
    EXPECT_TRUE(mapped.mapped());
    EXPECT_EQ(mapped.bytes(), "[A]\nk=1\n");
    const FileContent copied(m_file, FileContent::Access::Copy);
    EXPECT_EQ(copied.status(), FileContent::Status::Read);
    EXPECT_FALSE(copied.mapped());
    EXPECT_EQ(copied.bytes(), "[A]\nk=1\n");
}

TEST_F(FileContentTest, MissingEmptyAndUnreadableFiles)
{
    EXPECT_EQ(FileContent(m_folder.file("absent.ini"), FileContent::Access::Map).status(),
              FileContent::Status::Missing);
    // A folder opens but cannot be read.
    EXPECT_EQ(FileContent(m_folder.path(), FileContent::Access::Map).status(), FileContent::Status::Failed);
    // An empty file has nothing to map: it is read, and empty.
    WriteText(m_file, "");
    const FileContent empty(m_file, FileContent::Access::Map);
    EXPECT_EQ(empty.status(), FileContent::Status::Read);
    EXPECT_FALSE(empty.mapped());
    EXPECT_TRUE(empty.bytes().empty());
}

TEST_F(FileContentTest, ARewriteInPlaceIsSeenAndAReplacementIsNot)
{
    WriteText(m_file, "[A]\nk=1\n");
    SetModified(m_file, 1000000000);
    const FileContent mapped(m_file, FileContent::Access::Map);
    const FileContent copied(m_file, FileContent::Access::Copy);
    EXPECT_FALSE(mapped.ChangedInPlace());

    // Replaced by a new file renamed over it: the mapping keeps the old one's bytes.
    const std::string other = m_folder.file("other.ini");
    WriteText(other, "[B]\nk=2\n");
    ASSERT_EQ(std::rename(other.c_str(), m_file.c_str()), 0);
    EXPECT_FALSE(mapped.ChangedInPlace());
    EXPECT_EQ(mapped.bytes(), "[A]\nk=1\n");

    // Rewritten in place, shorter: the mapping says so before anyone reads past the new end.
    const FileContent remapped(m_file, FileContent::Access::Map);
    ASSERT_EQ(::truncate(m_file.c_str(), 4), 0);
    EXPECT_TRUE(remapped.ChangedInPlace());
    // A copy is a snapshot that nothing changes.
    EXPECT_FALSE(copied.ChangedInPlace());
    EXPECT_EQ(copied.bytes(), "[A]\nk=1\n");
}

} // namespace
