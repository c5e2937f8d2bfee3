/*
 * Checks the INI profile functions, which read strings, integers and whole sections and write one
 * key, and ProfileView, which reads a file once for many lookups. The tests write real files into
 * a fresh TempFolder and read them back byte for byte. That pins down both the reading rules
 * (names compared ignoring case, trimming, quotes, first section and first key win, every line
 * end, UTF-8 and UTF-16LE files) and the edits (only the value's bytes change, new keys follow a
 * section's last entry, mode and links are kept, forged lines are refused). Later tests check that
 * a reading kept for later readers is dropped when the file changes, and compare ProfileView with
 * PlainProfile over randomly built files.
 */
#include "ProfileFile.h"

#include "CodePage.h"
#include "TempFolder.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Binary mode writes the bytes unchanged, keeping CR LF and raw UTF-16 exactly as given.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file unchanged, so a write's result can be compared byte for byte.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProfileFileTest : public testing::Test
{
protected:
    TempFolder m_folder;
    // Each test gets a fresh folder, so Config.ini starts out absent.
    std::string m_ini = m_folder.file("Config.ini");
};

TEST_F(ProfileFileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    // The file does not exist yet: every read falls back to its default, and a section read gives
    // nothing.
    EXPECT_EQ(ReadProfileString(m_ini, "SETTING", "App_Name", "dflt"), "dflt");
    EXPECT_EQ(ReadProfileInt(m_ini, "SETTING", "Count", 42), 42);
    EXPECT_TRUE(ReadProfileSection(m_ini, "String").empty());

    WriteText(m_ini, "[SETTING]\nApp_Name=Kestrel\n");
    EXPECT_EQ(ReadProfileString(m_ini, "OTHER", "App_Name", "dflt"), "dflt");
    EXPECT_EQ(ReadProfileString(m_ini, "SETTING", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ReadProfileInt(m_ini, "SETTING", "Missing", -7), -7);
}

TEST_F(ProfileFileTest, NamesCompareIgnoringCaseAndValuesAreTrimmed)
{
    WriteText(m_ini, "; comment\r\n"
                     "  [ Setting ]  \r\n"
                     "App_Name =  Kestrel Tool  \r\n"
                     "Quoted=\"  spaced  \"\r\n"
                     "Single='x'\r\n"
                     "Unmatched=\"x'\r\n"
                     "Empty=\r\n"
                     "Equals=a=b\r\n"
                     "[other]\r\n"
                     "App_Name=Other\r\n");
    // Section and key names match whatever their case, and spaces around the brackets, the names
    // and the value are dropped.
    EXPECT_EQ(ReadProfileString(m_ini, "SETTING", "app_name", ""), "Kestrel Tool");
    EXPECT_EQ(ReadProfileString(m_ini, "setting", "APP_NAME", ""), "Kestrel Tool");
    // Matching quotes are stripped, and the spaces inside them are kept.
    EXPECT_EQ(ReadProfileString(m_ini, "SETTING", "Quoted", ""), "  spaced  ");
    EXPECT_EQ(ReadProfileString(m_ini, "SETTING", "Single", ""), "x");
    // Quotes that differ stay in the value as they are.
    EXPECT_EQ(ReadProfileString(m_ini, "SETTING", "Unmatched", ""), "\"x'");
    // A key that is present but empty gives the empty string, not the default.
    EXPECT_EQ(ReadProfileString(m_ini, "SETTING", "Empty", "dflt"), "");
    // Only the first equals sign splits the key from the value.
    EXPECT_EQ(ReadProfileString(m_ini, "SETTING", "Equals", ""), "a=b");
    EXPECT_EQ(ReadProfileString(m_ini, "OTHER", "App_Name", ""), "Other");
}

TEST_F(ProfileFileTest, FirstSectionAndFirstKeyWin)
{
    WriteText(m_ini, "[S]\nk=1\nk=2\n[T]\nk=3\n[s]\nk=4\nonly=5\n");
    // The first k of the first [S] wins. The later [s] matches ignoring case but is never
    // searched.
    EXPECT_EQ(ReadProfileString(m_ini, "S", "k", ""), "1");
    // only sits in the second [s], so the lookup does not find it.
    EXPECT_EQ(ReadProfileString(m_ini, "S", "only", "none"), "none");
}

TEST_F(ProfileFileTest, LinesBeforeAnySectionAndJunkLinesAreNoKeys)
{
    WriteText(m_ini, "k=outside\n[S]\njunk line\n=novalue\nk=inside\n");
    // A key before any header belongs to no section, and lines with no '=' or with an empty key
    // are no entries.
    EXPECT_EQ(ReadProfileString(m_ini, "S", "k", ""), "inside");
    EXPECT_EQ(ReadProfileString(m_ini, "S", "junk line", "dflt"), "dflt");
}

TEST_F(ProfileFileTest, ReadsIntegersLikeTheProfileFunction)
{
    // Each key tests one integer rule: a leading sign, digits up to the first non-digit, 0 when
    // there are no digits, spaces around the number, overflow held at the int maximum, and no hex.
    WriteText(m_ini, "[N]\na=12\nb=-5\nc=+7\nd=42abc\ne=abc\nf=\ng= 9 \nh=99999999999\ni=0x10\n");
    struct Case
    {
        const char* key;
        int expected;
    };
    // absent is the only key that falls back to 31. Empty and non-numeric values give 0, not the
    // default.
    for (const Case& c :
         {Case{"a", 12}, Case{"b", -5}, Case{"c", 7}, Case{"d", 42}, Case{"e", 0}, Case{"f", 0}, Case{"g", 9},
          Case{"h", 2147483647}, Case{"i", 0}, Case{"absent", 31}}) {
        EXPECT_EQ(ReadProfileInt(m_ini, "N", c.key, 31), c.expected) << c.key;
    }
}

TEST_F(ProfileFileTest, ValueIsCutToTheBufferSizeOnWholeCharacters)
{
    WriteText(m_ini, "[S]\nk=abcdef\nu=\xC3\xA9\xC3\xA9\xC3\xA9\n");
    // The size counts a terminator, as a C buffer does: 4 leaves room for 3 characters, and 1 and
    // 0 leave room for none.
    EXPECT_EQ(ReadProfileString(m_ini, "S", "k", "", 4), "abc");
    EXPECT_EQ(ReadProfileString(m_ini, "S", "k", "", 1), "");
    EXPECT_EQ(ReadProfileString(m_ini, "S", "k", "", 0), "");
    // The limit counts characters, not bytes: size 3 keeps two two-byte characters, 4 bytes in
    // all, and never cuts one in its middle.
    EXPECT_EQ(ReadProfileString(m_ini, "S", "u", "", 3), "\xC3\xA9\xC3\xA9");
    // The default is cut the same way: size 8 keeps 7 characters.
    EXPECT_EQ(ReadProfileString(m_ini, "S", "absent", "defaultvalue", 8), "default");
}

TEST_F(ProfileFileTest, SectionGivesRawLinesInOrder)
{
    // The three leading bytes are skipped, as PlainProfile does, so the first line still reads as
    // a header.
    WriteText(m_ini, "\xEF\xBB\xBF[String]\r\n"
                     "tx.OK=OK\r\n"
                     "tx.Cancel =Cancel\r\n"
                     "\r\n"
                     "; a comment\r\n"
                     "  indented=yes\r\n"
                     "no equals sign\r\n"
                     "tx.Eq=a=b\r\n"
                     "[Other]\r\n"
                     "x=y\r\n");
    const std::vector<std::string> expected = {"tx.OK=OK", "tx.Cancel =Cancel", "  indented=yes",
                                               "no equals sign", "tx.Eq=a=b"};
    // Lines come back raw, untrimmed and whole. Only blank lines and comment lines are dropped,
    // and the section name matches ignoring case.
    EXPECT_EQ(ReadProfileSection(m_ini, "string"), expected);
}

TEST_F(ProfileFileTest, SectionReadStopsWhereTheBufferIsFull)
{
    WriteText(m_ini, "[S]\naa=1\nbb=2\ncc=3\n");
    // Each line takes 5 units with its terminator, plus one final terminator.
    EXPECT_EQ(ReadProfileSection(m_ini, "S", 16).size(), 3u);
    // 15 holds all three lines (15 units) but not the final terminator as well (16).
    EXPECT_EQ(ReadProfileSection(m_ini, "S", 15).size(), 2u);
    // 11 is the smallest size that holds two lines: 2 × 5 + 1.
    EXPECT_EQ(ReadProfileSection(m_ini, "S", 11).size(), 2u);
    EXPECT_EQ(ReadProfileSection(m_ini, "S", 10).size(), 1u);
    // Size 0 leaves no room even for the final terminator.
    EXPECT_TRUE(ReadProfileSection(m_ini, "S", 0).empty());
}

TEST_F(ProfileFileTest, WriteCreatesTheFileSectionAndKey)
{
    // With no file, the write creates it with the section and the key, using LF line ends.
    ASSERT_TRUE(WriteProfileString(m_ini, "LANGUAGE_CFG", "Default", "English"));
    EXPECT_EQ(ReadText(m_ini), "[LANGUAGE_CFG]\nDefault=English\n");
    ASSERT_TRUE(WriteProfileString(m_ini, "DEVINFO_CFG", "Dev_Info", "1023"));
    EXPECT_EQ(ReadText(m_ini), "[LANGUAGE_CFG]\nDefault=English\n[DEVINFO_CFG]\nDev_Info=1023\n");
    // A section found under another case keeps its existing header, and the key goes after its
    // last line.
    ASSERT_TRUE(WriteProfileString(m_ini, "language_cfg", "Other", "x"));
    EXPECT_EQ(ReadText(m_ini), "[LANGUAGE_CFG]\nDefault=English\nOther=x\n[DEVINFO_CFG]\nDev_Info=1023\n");
    EXPECT_EQ(ReadProfileInt(m_ini, "DEVINFO_CFG", "Dev_Info", 0), 1023);
}

TEST_F(ProfileFileTest, ReplacingAValueKeepsEveryOtherByte)
{
    const std::string before = "; Kestrel settings\r\n"
                               "[SETTING]\r\n"
                               "App_Name = Kestrel\r\n"
                               "\r\n"
                               "[SEARCH_CFG]\r\n"
                               "  Sel_Time =5 ; five\r\n"
                               "Periodic_Search=0\r\n"
                               "\r\n"
                               "[LAST]\r\n"
                               "x=1";
    WriteText(m_ini, before);
    ASSERT_TRUE(WriteProfileString(m_ini, "search_cfg", "SEL_TIME", "30"));
    std::string expected = before;
    // The value is replaced from its first non-space character to the line end, trailing comment
    // included. The key's spacing and the CR LF stay as they were.
    expected.replace(expected.find("5 ; five"), 8, "30");
    EXPECT_EQ(ReadText(m_ini), expected);

    // A new key of a middle section goes after its last line, before the blank line.
    ASSERT_TRUE(WriteProfileString(m_ini, "SETTING", "Version", "1.0"));
    // The insertion point is just after the section's last entry line, before the blank line that
    // separates it from the next section.
    expected.insert(expected.find("\r\n\r\n[SEARCH_CFG]") + 2, "Version=1.0\r\n");
    EXPECT_EQ(ReadText(m_ini), expected);

    // A last line without a line break gets one before the new key.
    ASSERT_TRUE(WriteProfileString(m_ini, "LAST", "y", "2"));
    // The file ended without a line break, so one is added first. The new line takes the file's
    // own CR LF.
    expected += "\r\ny=2\r\n";
    EXPECT_EQ(ReadText(m_ini), expected);
}

TEST_F(ProfileFileTest, WriteRefusesTextsThatWouldForgeLines)
{
    WriteText(m_ini, "[S]\nk=1\n");
    // A line break in the value, '=' in the key, ']' in the section and empty names are all
    // refused, and the file is checked afterwards to be untouched.
    EXPECT_FALSE(WriteProfileString(m_ini, "S", "k", "2\n[ADMIN]\nx=1"));
    EXPECT_FALSE(WriteProfileString(m_ini, "S", "a=b", "1"));
    EXPECT_FALSE(WriteProfileString(m_ini, "S]x", "k", "1"));
    EXPECT_FALSE(WriteProfileString(m_ini, "", "k", "1"));
    EXPECT_FALSE(WriteProfileString(m_ini, "S", "", "1"));
    EXPECT_EQ(ReadText(m_ini), "[S]\nk=1\n");
}

TEST_F(ProfileFileTest, ReadOnlyFileIsLeftAlone)
{
    WriteText(m_ini, "[S]\nk=1\n");
    // Read-only mode is all that stands in the way. The refused write must leave the content as it
    // was.
    ASSERT_EQ(chmod(m_ini.c_str(), 0444), 0);
    EXPECT_FALSE(WriteProfileString(m_ini, "S", "k", "2"));
    EXPECT_EQ(ReadText(m_ini), "[S]\nk=1\n");
}

TEST_F(ProfileFileTest, MissingFolderGivesFalse)
{
    // Missing parent folders are not created.
    EXPECT_FALSE(WriteProfileString(m_folder.file("absent/Config.ini"), "S", "k", "1"));
}

TEST_F(ProfileFileTest, ReadOnlyFolderGivesFalseAndLeavesTheFile)
{
    WriteText(m_ini, "[S]\nk=1\n");
    // The folder becomes read-only while the file itself stays writable.
    ASSERT_EQ(chmod(m_folder.path().c_str(), 0555), 0);
    // A privileged user writes anywhere; run the write as an ordinary one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Under root, the child first drops to uid and gid 65534. Exit code 3 marks a failed drop,
        // so it is not taken for a refused write.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        // Exit code 0 means the write was refused; 1 means it went through.
        _exit(WriteProfileString(m_ini, "S", "k", "2") ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Permissions are restored before the file is read back.
    chmod(m_folder.path().c_str(), 0700);
    EXPECT_EQ(ReadText(m_ini), "[S]\nk=1\n");
}

TEST_F(ProfileFileTest, WriteKeepsTheFileModeAndFollowsALink)
{
    WriteText(m_ini, "[S]\nk=1\n");
    ASSERT_EQ(chmod(m_ini.c_str(), 0640), 0);
    const std::string link = m_folder.file("link.ini");
    ASSERT_EQ(symlink(m_ini.c_str(), link.c_str()), 0);
    // Writing through the link must change the target, leave the link a link, and keep the
    // target's 0640 mode.
    ASSERT_TRUE(WriteProfileString(link, "S", "k", "2"));
    struct stat info
    {
    };
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(m_ini.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadText(m_ini), "[S]\nk=2\n");
}

TEST_F(ProfileFileTest, Utf8NamesAndValuesRoundTrip)
{
    ASSERT_TRUE(WriteProfileString(m_ini, "LANGUAGE_CFG", "Default", "简体中文"));
    EXPECT_EQ(ReadProfileString(m_ini, "LANGUAGE_CFG", "Default", ""), "简体中文");
}


// Text as a text editor on Windows saves "Unicode": UTF-16LE behind its byte order mark.
std::string Utf16LeFile(const std::u16string& text)
{
    // Each unit goes low byte first after the two mark bytes. A surrogate pair is just two units,
    // so it needs no case of its own.
    std::string bytes("\xFF\xFE", 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

TEST_F(ProfileFileTest, Utf16FilesReadAndStayUtf16WhenWritten)
{
    WriteText(m_ini, Utf16LeFile(u"[LANGUAGE_CFG]\r\nDefault=简体中文\r\n[DEVINFO_CFG]\r\nDev_Info=9215\r\n"));
    EXPECT_EQ(ReadProfileString(m_ini, "LANGUAGE_CFG", "Default", ""), "简体中文");
    EXPECT_EQ(ReadProfileInt(m_ini, "DEVINFO_CFG", "Dev_Info", 0), 9215);
    EXPECT_EQ(ReadProfileSection(m_ini, "DEVINFO_CFG"), std::vector<std::string>{"Dev_Info=9215"});

    // Writes keep the file UTF-16LE with its mark and its CR LF, a new section added at the end
    // included.
    ASSERT_TRUE(WriteProfileString(m_ini, "LANGUAGE_CFG", "Default", "English"));
    ASSERT_TRUE(WriteProfileString(m_ini, "SEARCH_CFG", "Sel_Time", "5"));
    EXPECT_EQ(ReadText(m_ini), Utf16LeFile(u"[LANGUAGE_CFG]\r\nDefault=English\r\n[DEVINFO_CFG]\r\nDev_Info=9215\r\n"
                                           u"[SEARCH_CFG]\r\nSel_Time=5\r\n"));
    EXPECT_EQ(ReadProfileString(m_ini, "SEARCH_CFG", "Sel_Time", ""), "5");
}

TEST_F(ProfileFileTest, EveryLineEndEndsALine)
{
    const struct
    {
        const char* name;
        std::string text;
        std::string afterWrite;
    } cases[] = {
        // Line ends converted twice: the values do not end in CR, new lines get CR LF.
        {"CR CR LF", "[A]\r\r\nkey=one\r\r\nother=two\r\r\n", "[A]\r\r\nkey=1\r\r\nother=two\r\r\nnew=3\r\n"},
        {"CR", "[A]\rkey=one\rother=two\r", "[A]\rkey=1\rother=two\rnew=3\r"},
        {"CR LF", "[A]\r\nkey=one\r\nother=two\r\n", "[A]\r\nkey=1\r\nother=two\r\nnew=3\r\n"},
        {"LF", "[A]\nkey=one\nother=two\n", "[A]\nkey=1\nother=two\nnew=3\n"},
    };
    for (const auto& c : cases) {
        WriteText(m_ini, c.text);
        EXPECT_EQ(ReadProfileString(m_ini, "A", "key", ""), "one") << c.name;
        EXPECT_EQ(ReadProfileString(m_ini, "A", "other", ""), "two") << c.name;
        // Values and raw lines come back without any CR, whichever of the four line ends the file
        // uses.
        EXPECT_EQ(ReadProfileSection(m_ini, "A"), (std::vector<std::string>{"key=one", "other=two"})) << c.name;
        ASSERT_TRUE(WriteProfileString(m_ini, "A", "key", "1")) << c.name;
        ASSERT_TRUE(WriteProfileString(m_ini, "A", "new", "3")) << c.name;
        // New lines copy the file's own line end, except in the CR CR LF case, where they get CR
        // LF.
        EXPECT_EQ(ReadText(m_ini), c.afterWrite) << c.name;
    }
}

TEST_F(ProfileFileTest, AViewReadsAsTheFunctionsDoAndKeepsItsReading)
{
    WriteText(m_ini, "[S]\nText = \"quoted\" \nNumber=-12abc\nFlag= 1\n[T]\nx=1\n");
    const ProfileView view(m_ini);
    // A view must read exactly as the free functions do, the name case and the size limit
    // included.
    EXPECT_EQ(view.ReadString("s", "TEXT", "d"), ReadProfileString(m_ini, "s", "TEXT", "d"));
    EXPECT_EQ(view.ReadString("S", "Missing", "d"), "d");
    EXPECT_EQ(view.ReadString("S", "Text", "d", 3), ReadProfileString(m_ini, "S", "Text", "d", 3));
    // -12abc reads as -12, under the same integer rules as ReadProfileInt.
    EXPECT_EQ(view.ReadInt("S", "Number", 0), -12);
    EXPECT_EQ(view.ReadSection("S"), ReadProfileSection(m_ini, "S"));
    // The view is one reading: a later change of the file is not in it.
    ASSERT_TRUE(WriteProfileString(m_ini, "T", "x", "2"));
    // The view keeps its earlier reading after the write has replaced the file; only a new view
    // sees 2.
    EXPECT_EQ(view.ReadString("T", "x", ""), "1");
    EXPECT_EQ(ProfileView(m_ini).ReadString("T", "x", ""), "2");
    // A view of a missing file gives defaults.
    EXPECT_EQ(ProfileView(m_folder.file("absent.ini")).ReadInt("S", "Number", 7), 7);
}

TEST_F(ProfileFileTest, ASettledFileReadAgainSeesEveryChange)
{
    // Old enough for its parse to be kept for later readers.
    WriteText(m_ini, "[A]\nkey=one\n");
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, m_ini.c_str(), past, 0), 0);
    EXPECT_EQ(ReadProfileString(m_ini, "A", "key", ""), "one");
    EXPECT_EQ(ReadProfileString(m_ini, "A", "key", ""), "one");
    // Our own write replaces the file.
    ASSERT_TRUE(WriteProfileString(m_ini, "A", "key", "two"));
    // A reading kept for later readers must not outlive a write made through the profile
    // functions.
    EXPECT_EQ(ReadProfileString(m_ini, "A", "key", ""), "two");
    // A rewrite in place of the same size, even one that keeps the old time, as a copy tool may.
    ASSERT_EQ(::utimensat(AT_FDCWD, m_ini.c_str(), past, 0), 0);
    // Putting the old time back does not bring back the earlier reading.
    EXPECT_EQ(ReadProfileString(m_ini, "A", "key", ""), "two");
    {
        std::fstream file(m_ini, std::ios::in | std::ios::out | std::ios::binary);
        // Offset 8 is where the value starts in "[A]\nkey=two\n": 4 bytes of header line plus
        // "key=". The file keeps its size.
        file.seekp(8);
        file << "TWO";
    }
    EXPECT_EQ(ReadProfileString(m_ini, "A", "key", ""), "TWO");
    ::unlink(m_ini.c_str());
    // Once the file is removed, no kept reading is used and the default comes back.
    EXPECT_EQ(ReadProfileString(m_ini, "A", "key", "gone"), "gone");
}

// Gives the file a modification time long past: its reading is then kept for later readers, and
// a rewrite a moment later has a time of its own however coarse the file system's clock is.
void SetLongAgo(const std::string& path)
{
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), past, 0), 0);
}

// Writes text over the file's own bytes, keeping the file (a text editor saving in place).
void RewriteInPlace(const std::string& path, const std::string& text)
{
    // in, out and trunc together empty the same file and write it again, so the file keeps its
    // identity instead of being replaced by a new one.
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc) << text;
}

// A Config.ini with a long section between its first and last ones.
std::string LongFile()
{
    // Each filler line is about 46 bytes, which puts [LAST] roughly 0.9 MB into the file.
    std::string text = "[FIRST]\nk=1\n[FILLER]\n";
    for (int i = 0; i < 20000; ++i) {
        text += "k" + std::to_string(i) + "=" + std::string(40, 'x') + "\n";
    }
    return text + "[LAST]\nk=last\n";
}

TEST_F(ProfileFileTest, ASectionFoundEarlyDoesNotHideMissingOrLaterOnes)
{
    // [a] repeats [A] in another case and only the first one counts. The lookups jump forward, ask
    // for a missing section, then go back.
    WriteText(m_ini, "[A]\na=1\n[B]\nb=2\n[a]\na=dup\nx=second only\n[C]\nc=3\n");
    const ProfileView view(m_ini);
    EXPECT_EQ(view.ReadString("A", "a", ""), "1");
    EXPECT_EQ(view.ReadString("MISSING", "a", "dflt"), "dflt");
    EXPECT_EQ(view.ReadInt("MISSING", "a", 9), 9);
    EXPECT_TRUE(view.ReadSection("MISSING").empty());
    EXPECT_EQ(view.ReadString("C", "c", ""), "3");
    EXPECT_EQ(view.ReadString("B", "b", ""), "2");
    // The second [a] is no part of [A], before or after the whole file has been scanned.
    EXPECT_EQ(view.ReadString("A", "x", "dflt"), "dflt");
    // The section read stops at [B] and never takes in the lines of the second [a].
    EXPECT_EQ(view.ReadSection("a"), std::vector<std::string>{"a=1"});
}

TEST_F(ProfileFileTest, ALongFileIsReadWherever)
{
    WriteText(m_ini, LongFile());
    SetLongAgo(m_ini);
    // Twice: once opened, once from the reading kept for later readers.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(ReadProfileString(m_ini, "FIRST", "k", ""), "1") << pass;
        // k19999 is the last filler key, so its lookup walks the whole long section.
        EXPECT_EQ(ReadProfileString(m_ini, "FILLER", "k19999", ""), std::string(40, 'x')) << pass;
        EXPECT_EQ(ReadProfileString(m_ini, "LAST", "k", ""), "last") << pass;
        EXPECT_EQ(ReadProfileSection(m_ini, "FILLER").size(), 20000u) << pass;
        // A missing section needs the whole file scanned on every pass.
        EXPECT_EQ(ReadProfileString(m_ini, "MISSING", "k", "dflt"), "dflt") << pass;
    }
}

TEST_F(ProfileFileTest, AViewOfAFileRewrittenInPlaceReadsTheNewText)
{
    WriteText(m_ini, "[A]\nkey=one\n[B]\nkey=bee\n");
    SetLongAgo(m_ini);
    const ProfileView view(m_ini);
    EXPECT_EQ(view.ReadString("A", "key", ""), "one");
    // Of the same size, with its sections the other way round and no longer where they were.
    RewriteInPlace(m_ini, "[B]\nkey=one\n\n[A]\nkey=be\n");
    // The view notices the change in place and reads the new text, not the sections at the places
    // where they used to be.
    EXPECT_EQ(view.ReadString("A", "key", ""), "be");
    EXPECT_EQ(view.ReadString("B", "key", ""), "one");
    EXPECT_EQ(ReadProfileString(m_ini, "A", "key", ""), "be");
}

TEST_F(ProfileFileTest, AViewOfAFileCutShorterInPlaceReadsOnlyWhatIsLeft)
{
    WriteText(m_ini, LongFile());
    SetLongAgo(m_ini);
    // Only the first section has been looked for: the rest of the file is not yet scanned.
    const ProfileView view(m_ini);
    EXPECT_EQ(view.ReadString("FIRST", "k", ""), "1");
    EXPECT_EQ(ReadProfileString(m_ini, "FIRST", "k", ""), "1");

    RewriteInPlace(m_ini, "[FIRST]\nk=2\n");
    // The view must not read past the new, shorter end into sections the file no longer has.
    EXPECT_EQ(view.ReadString("LAST", "k", "gone"), "gone");
    EXPECT_TRUE(view.ReadSection("FILLER").empty());
    EXPECT_EQ(view.ReadString("FIRST", "k", ""), "2");
    EXPECT_EQ(ReadProfileString(m_ini, "LAST", "k", "gone"), "gone");
    EXPECT_EQ(ReadProfileString(m_ini, "FIRST", "k", ""), "2");

    // Removed: the view keeps the reading it has, as it does when the file is replaced.
    ASSERT_EQ(::unlink(m_ini.c_str()), 0);
    EXPECT_EQ(view.ReadString("FIRST", "k", ""), "2");
    // Only the free function sees that the file is gone; the view keeps its reading.
    EXPECT_EQ(ReadProfileString(m_ini, "FIRST", "k", "gone"), "gone");
}

TEST_F(ProfileFileTest, SectionReadCountsUtf16UnitsOfEveryCharacter)
{
    // "k=é" is 3 units, "k=😀" 4 (a surrogate pair), an undecodable byte 1; each line one more
    // for its terminator, and one final terminator.
    WriteText(m_ini, "[S]\nk=\xC3\xA9\nk=\xF0\x9F\x98\x80\nk=\xFF\n");
    // Exactly enough for all three lines.
    EXPECT_EQ(ReadProfileSection(m_ini, "S", 1 + 4 + 5 + 4).size(), 3u);
    // One unit short, so the third line is dropped.
    EXPECT_EQ(ReadProfileSection(m_ini, "S", 1 + 4 + 5 + 3).size(), 2u);
    // Room for the first line only: the pair in the second line counts as two units, which is one
    // too many.
    EXPECT_EQ(ReadProfileSection(m_ini, "S", 1 + 4 + 4).size(), 1u);
}

// The profile functions' reading written the plain way, as a yardstick: every line split and
// judged, every lookup a walk from the top.
class PlainProfile
{
public:
    // Splits the text into lines at CR CR LF, CR LF, or a lone CR or LF. The three leading bytes
    // are dropped when present.
    explicit PlainProfile(const std::string& text)
    {
        std::size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        while (pos < text.size()) {
            // With no line end left, the line runs to the end of the text, so the last line needs
            // no break.
            const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
            m_lines.push_back(text.substr(pos, end - pos));
            // CR CR LF is tried first, so it ends one line rather than two. "\r\r" ends a line at
            // each CR, which leaves an empty line between them.
            pos = text.compare(end, 3, "\r\r\n") == 0 ? end + 3
                  : text.compare(end, 2, "\r\n") == 0 ? end + 2
                                                      : end + 1;
        }
    }

    // nullopt only when no entry of the section has the key, so an empty value stays distinct from
    // an absent one.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const
    {
        for (const std::string& line : Lines(section)) {
            const std::size_t equals = line.find('=');
            // Lines with no '=' are skipped. An entry whose trimmed key is empty matches an empty
            // key that is asked for.
            if (equals != std::string::npos && Same(Trim(line.substr(0, equals)), Trim(key))) {
                std::string value = Trim(line.substr(equals + 1));
                // Quotes are stripped only when the first and last characters are the same quote
                // and there are at least two characters.
                if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
                    value = value.substr(1, value.size() - 2);
                return value;
            }
        }
        return std::nullopt;
    }

    // The entry lines of the first section of that name, cut where maxChars UTF-16 units end.
    std::vector<std::string> Lines(const std::string& section, std::size_t maxChars = 1u << 20) const
    {
        std::vector<std::string> lines;
        std::size_t i = 0;
        // Finds the first header whose name matches. When there is none, i ends past the last line
        // and the result is empty.
        while (i < m_lines.size() && !(IsHeader(m_lines[i]) && Same(Name(m_lines[i]), Trim(section))))
            ++i;
        // used starts at 1 for the final terminator. Each line adds its UTF-16 length plus one,
        // and the walk stops at the first line that does not fit.
        std::size_t used = 1;
        for (++i; i < m_lines.size() && !IsHeader(m_lines[i]); ++i) {
            const std::string trimmed = Trim(m_lines[i]);
            // Blank and comment lines are skipped before they are counted, so they take no room.
            if (trimmed.empty() || trimmed[0] == ';')
                continue;
            used += Utf8ToUtf16(m_lines[i]).size() + 1;
            if (used > maxChars)
                break;
            lines.push_back(m_lines[i]);
        }
        return lines;
    }

private:
    static std::string Trim(const std::string& text)
    {
        const std::size_t first = text.find_first_not_of(" \t");
        // Only spaces and tabs are trimmed. No CR is left to trim, since splitting the lines has
        // removed them.
        return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t") - first + 1);
    }
    static bool Same(const std::string& a, const std::string& b)
    {
        // Only ASCII letters are folded, so any other byte must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&lower](char x, char y) { return lower(x) == lower(y); });
    }
    // Any line whose first non-blank character is '[' ends a section, even one with no closing
    // bracket.
    static bool IsHeader(const std::string& line) { return Trim(line).rfind('[', 0) == 0; }
    static std::string Name(const std::string& header)
    {
        const std::string inside = Trim(header).substr(1);
        // The name is the text between '[' and the first ']', or up to the line end when there is
        // no ']', trimmed. Any text after the ']' is ignored.
        return Trim(inside.substr(0, inside.find(']')));
    }

    std::vector<std::string> m_lines;
};

TEST_F(ProfileFileTest, ReadsAsThePlainReadingOfEveryLineDoes)
{
    // The pieces hold broken headers, keys with brackets, comments, blank lines and a byte that is
    // not valid UTF-8. The line ends include "\r\r", which counts as two.
    const std::vector<std::string> pieces = {"[A]",
                                             "[a ]",
                                             "  [B]",
                                             "\t[ C ] tail",
                                             "[",
                                             "[]",
                                             "[C",
                                             "k=1",
                                             " K = 2 ",
                                             "k='q'",
                                             "x=\"y\"",
                                             ";k=3",
                                             "junk",
                                             "=v",
                                             "v[w]=z",
                                             "x [A]",
                                             "",
                                             "  ",
                                             "\xC3\xA9=\xF0\x9F\x98\x80",
                                             "k=\xFF"};
    const std::vector<std::string> ends = {"\n", "\r\n", "\r", "\r\r\n", "\r\r"};
    const std::vector<std::string> sections = {"A", "b", "C", "", "MISSING"};
    const std::vector<std::string> keys = {"k", "x", "v[w]", "\xC3\xA9", "", "missing"};
    // A fixed seed builds the same rounds on every run, so a failure can be replayed from its
    // round number.
    std::mt19937 random(20240611);
    const auto pick = [&random](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    for (int round = 0; round < 300; ++round) {
        // Every seventh file starts with the three skipped bytes, and every third has no break
        // after its last piece.
        std::string text = round % 7 == 0 ? "\xEF\xBB\xBF" : "";
        const int count = std::uniform_int_distribution<int>(0, 24)(random);
        for (int i = 0; i < count; ++i) {
            text += pick(pieces);
            if (i + 1 < count || round % 3 != 0)
                text += pick(ends);
        }
        WriteText(m_ini, text);
        const PlainProfile plain(text);
        // One view for every lookup of the round, in an order of its own, so that each finds
        // the index as far as the ones before it left it.
        const ProfileView view(m_ini);
        for (int lookup = 0; lookup < 12; ++lookup) {
            const std::string section = pick(sections);
            const std::string key = pick(keys);
            const std::optional<std::string> value = plain.Value(section, key);
            EXPECT_EQ(view.ReadString(section, key, "(default)"), value ? *value : "(default)")
                << "round " << round << " [" << section << "] " << key;
            // Lookups alternate between a limit of 12 units, which cuts most sections short, and 1
            // << 20, which no file here reaches.
            const std::size_t maxChars = lookup % 2 ? 1u << 20 : 12;
            EXPECT_EQ(view.ReadSection(section, maxChars), plain.Lines(section, maxChars))
                << "round " << round << " [" << section << "]";
        }
    }
}

} // namespace
