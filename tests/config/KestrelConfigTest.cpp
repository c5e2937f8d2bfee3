/*
 * Tests KestrelConfig against Config.ini files written into a temporary program folder that has
 * the expected folder tree. Each case writes the file, builds a config on the folder and calls
 * LoadConfig, then checks the parsed texts, column mask, flags, language choice and list, search
 * periods, customer id, ports, password and pictures. The writer tests read the file back byte for
 * byte to show that only one value changes. One test uses a read-only file to tell a skipped write
 * from a real one, and another group loads the tree shipped with the sources.
 */
#include "KestrelConfig.h"

#include "Language.h"
#include "Tool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <list>
#include <string>
#include <vector>

namespace {

// Reads the whole file; a missing or unopenable file gives an empty array, so a comparison fails
// instead of the test crashing.
QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

class KestrelConfigTest : public ::testing::Test
{
protected:
    // Each test gets its own empty folder with the config folder already made, so a missing
    // Config.ini only means the test wrote none.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash matches the form the config keeps for its program folder, so the
        // paths compare as plain strings.
        m_folder = m_dir.path().toStdString() + "/";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ConfigFolder())));
    }

    std::string ConfigFolder() const { return m_folder + "Config File/Config/"; }
    std::string ConfigPath() const { return ConfigFolder() + "Config.ini"; }

    // Truncates on open, so each call replaces the file whole; an open failure stops the test at
    // once.
    void WriteConfig(const QByteArray& content) const
    {
        QFile file(QString::fromStdString(ConfigPath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Writes the content and returns a config loaded from it. Every call writes the same path, so
    // a loop over cases sees one file at a time.
    KestrelConfig Loaded(const QByteArray& content) const
    {
        WriteConfig(content);
        KestrelConfig config(m_folder);
        config.LoadConfig();
        return config;
    }

    QTemporaryDir m_dir;
    std::string m_folder;
};

// InitPaths derives every path from the program folder; the expected strings give the fixed layout
// below it.
TEST_F(KestrelConfigTest, PathsFollowTheFolderTree)
{
    KestrelConfig config(m_dir.path().toStdString()); // a missing final "/" is added
    config.InitPaths();
    EXPECT_EQ(config.ProgramFolder(), m_folder);
    EXPECT_EQ(config.ConfigPath(), m_folder + "Config File/Config/Config.ini");
    EXPECT_EQ(config.EncodePath(), m_folder + "Config File/Config/Encode.ini");
    EXPECT_EQ(config.SkinFolder(), m_folder + "Config File/Skin/");
    EXPECT_EQ(config.IconPath(), m_folder + "Config File/Skin/Logo.ico");
    EXPECT_EQ(config.HelpPicturePath(), m_folder + "Config File/Skin/Help.bmp");
    EXPECT_EQ(config.LogoPath(), m_folder + "Config File/Skin/Pagelogo.png");
    EXPECT_EQ(config.LanguageFolder(), m_folder + "Config File/Lang/");
}

// The user folder is the per-user data folder plus a folder of the program's own. The environment
// is saved first and put back at the end so later tests see the real values.
TEST_F(KestrelConfigTest, UserFolderComesFromThePerUserDataFolder)
{
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const std::string local = m_folder + "Local";
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(local));
    KestrelConfig config(m_folder);
    config.InitPaths();
    EXPECT_EQ(config.UserFolder(), local + "/Lanzetta/");

    // Without any per-user folder there is no folder for temporary pictures.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("HOME");
    config.InitPaths();
    EXPECT_EQ(config.UserFolder(), "");

    qputenv("HOME", savedHome);
    if (!savedData.isNull())
        qputenv("XDG_DATA_HOME", savedData);
}

// With no file, the column mask is 0x22FF, and ReleaseText is the empty date and time joined by
// two spaces. A failed port lookup leaves its out-argument as it was.
TEST_F(KestrelConfigTest, WithoutAFileEveryValueIsItsDefault)
{
    KestrelConfig config(m_folder);
    config.LoadConfig();
    EXPECT_TRUE(config.WindowTitle().isEmpty());
    EXPECT_TRUE(config.VersionText().isEmpty());
    EXPECT_EQ(config.ReleaseText(), QStringLiteral("  "));
    EXPECT_EQ(config.LanguageIndex(), 0);
    EXPECT_TRUE(config.Languages().empty());
    EXPECT_TRUE(config.CustomerId().empty());
    EXPECT_FALSE(config.ShowModel());
    EXPECT_FALSE(config.ModelMode());
    EXPECT_EQ(config.ColumnMask(), 0x22FFu);
    EXPECT_FALSE(config.ShowHelp());
    EXPECT_FALSE(config.PeriodicSearch());
    EXPECT_EQ(config.PeriodMinutes(), 0);
    EXPECT_TRUE(config.Periods().empty());
    EXPECT_TRUE(config.WindowIcon().isNull());
    EXPECT_TRUE(config.HelpPicture().isNull());
    EXPECT_TRUE(config.LogoPicture().isNull());
    int port = 1234;
    EXPECT_FALSE(config.ReadDefaultPort("Http_port", port));
    EXPECT_EQ(port, 1234);
    EXPECT_FALSE(config.ReadShowPasswordRule());
    EXPECT_EQ(config.ReadDefaultDevicePassword(), "");
    // Loading creates nothing.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(ConfigPath())));
}

// Release_Data and Release_Time are joined with two spaces into ReleaseText.
TEST_F(KestrelConfigTest, TextsOfSetting)
{
    const KestrelConfig config = Loaded("[SETTING]\nApp_Name=Kestrel Tool\nVersion=V1.2.3\n"
                                        "Release_Data=2026-12-01\nRelease_Time=10:20:30\n");
    EXPECT_EQ(config.WindowTitle(), QStringLiteral("Kestrel Tool"));
    EXPECT_EQ(config.VersionText(), QStringLiteral("V1.2.3"));
    EXPECT_EQ(config.ReleaseText(), QStringLiteral("2026-12-01  10:20:30"));
}

// The loaded mask is the Dev_Info value ORed with the forced columns 0x2007, and bit 0x100 stays
// only when Show_Model is 1. For example, 16383 (0x3FFF) gives 0x3FFF with the model and 0x3EFF
// without, and 256 gives 0x2107 or 0x2007. A missing Dev_Info starts from 0x22FF, so Show_Model
// raises it to 0x23FF. An empty or non-numeric value counts as 0.
TEST_F(KestrelConfigTest, ColumnMaskRules)
{
    struct Case
    {
        const char* content;
        std::uint32_t mask;
    };
    const Case cases[] = {
        {"[DEVINFO_CFG]\nDev_Info=0\n[MODEL_CFG]\nShow_Model=1\n", 0x2007},
        {"[DEVINFO_CFG]\nDev_Info=0\n", 0x2007},
        {"[MODEL_CFG]\nShow_Model=1\n", 0x23FF},
        {"[DEVINFO_CFG]\nDev_Info=16383\n[MODEL_CFG]\nShow_Model=1\n", 0x3FFF},
        {"[DEVINFO_CFG]\nDev_Info=16383\n", 0x3EFF},
        {"[DEVINFO_CFG]\nDev_Info=256\n[MODEL_CFG]\nShow_Model=1\n", 0x2107},
        {"[DEVINFO_CFG]\nDev_Info=256\n", 0x2007},
        {"[DEVINFO_CFG]\nDev_Info=abc\n", 0x2007},
        {"[DEVINFO_CFG]\nDev_Info=\n[MODEL_CFG]\nShow_Model=1\n", 0x2007},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loaded(c.content).ColumnMask(), c.mask) << c.content;
}

// A flag is on only when its value reads as exactly 1: surrounding quotes and a trailing space are
// dropped, but a leading space is not, and words or 11 are off.
TEST_F(KestrelConfigTest, FlagsAreOnOnlyForExactlyOne)
{
    struct Case
    {
        const char* value;
        bool on;
    };
    const Case cases[] = {
        {"1", true},  {" 1", false}, {"yes", false},  {"true", false}, {"11", false},
        {"0", false}, {"", false},   {"\"1\"", true}, {"1 ", true},
    };
    for (const Case& c : cases) {
        const QByteArray value(c.value);
        const KestrelConfig config =
            Loaded("[MODEL_CFG]\nShow_Model=" + value + "\n[HELP_CFG]\nShow_Help=" + value +
                   "\n[PASSWORD_RULE]\nShowPasswordRule=" + value + "\n");
        EXPECT_EQ(config.ShowModel(), c.on) << '"' << c.value << '"';
        EXPECT_EQ(config.ShowHelp(), c.on) << '"' << c.value << '"';
        EXPECT_EQ(config.ReadShowPasswordRule(), c.on) << '"' << c.value << '"';
    }
    // Section and key names ignore case.
    EXPECT_TRUE(Loaded("[model_cfg]\nSHOW_MODEL=1\n").ShowModel());
    EXPECT_TRUE(Loaded("[MODEL_CFG]\nModify_Mode=1\n").ModelMode());
    EXPECT_FALSE(Loaded("[MODEL_CFG]\nModify_Mode=on\n").ModelMode());
}

// Default is matched against the display names of the language table, ignoring case even for
// non-ASCII letters. An unknown name, an empty value or a file key such as eng falls back to row
// 0.
TEST_F(KestrelConfigTest, LanguageDefaultNamesARowIgnoringCase)
{
    struct Case
    {
        const char* value;
        int index;
    };
    const Case cases[] = {
        {"English", 0}, {"简体中文", 1}, {"deutsch", 8}, {"TÜRKÇE", 10},   {"ไทย", 25},
        {"Klingon", 0}, {"", 0},         {"eng", 0},     {"Ελληνικά", 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loaded(QByteArray("[LANGUAGE_CFG]\nDefault=") + c.value + "\n").LanguageIndex(), c.index)
            << c.value;
}

// Lang is split on bars into entries numbered from 0. A final bar adds nothing, an empty part
// between two bars stays as an empty entry, and a lone bar gives one empty entry. Each key's
// display text is looked up as a key of the same section, ignoring case, so Ge finds ge; an
// unknown key gets empty text.
TEST_F(KestrelConfigTest, LanguageListSplitting)
{
    struct Case
    {
        const char* lang;
        std::vector<std::pair<const char*, const char*>> entries; // key, display text
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"eng", {{"eng", "English"}}},
        {"eng|chs", {{"eng", "English"}, {"chs", "简体中文"}}},
        {"eng|chs|", {{"eng", "English"}, {"chs", "简体中文"}}},
        {"eng||chs", {{"eng", "English"}, {"", ""}, {"chs", "简体中文"}}},
        {"|", {{"", ""}}},
        {"Ge|xx", {{"Ge", "Deutsch"}, {"xx", ""}}},
    };
    for (const Case& c : cases) {
        const KestrelConfig config = Loaded(QByteArray("[LANGUAGE_CFG]\nLang=") + c.lang +
                                            "\neng=English\nchs=简体中文\nge=Deutsch\n");
        const auto& languages = config.Languages();
        ASSERT_EQ(languages.size(), c.entries.size()) << c.lang;
        int position = 0;
        for (const auto& [key, text] : c.entries) {
            const auto found = languages.find(position++);
            ASSERT_NE(found, languages.end()) << c.lang;
            EXPECT_EQ(found->second.key, QString::fromUtf8(key)) << c.lang;
            EXPECT_EQ(found->second.displayText, QString::fromUtf8(text)) << c.lang;
        }
    }
}

// Each part of Period_Time is read by its leading digits, and a part with none gives 0, so 7min is
// 7. Periodic search is on only when the list is not empty, Periodic_Search is exactly 1 and
// Sel_Time is positive. Without a list, Sel_Time is ignored and the minutes stay 0; with a list,
// Sel_Time is kept as read, even -3.
TEST_F(KestrelConfigTest, SearchPeriods)
{
    struct Case
    {
        const char* content;
        std::list<int> periods;
        bool periodic;
        int minutes;
    };
    const std::vector<Case> cases = {
        {"Periodic_Search=1\nSel_Time=5\n", {}, false, 0},
        {"Period_Time=\nPeriodic_Search=1\nSel_Time=5\n", {}, false, 0},
        {"Period_Time=5|10|30\nPeriodic_Search=1\nSel_Time=10\n", {5, 10, 30}, true, 10},
        {"Period_Time=5|10|30|\nPeriodic_Search=0\nSel_Time=10\n", {5, 10, 30}, false, 10},
        {"Period_Time=5||x|7min\nPeriodic_Search=1\nSel_Time=7\n", {5, 0, 0, 7}, true, 7},
        {"Period_Time=15\nPeriodic_Search= 1\nSel_Time=15\n", {15}, false, 15},
        // A periodic search without minutes would search without pause: it stays off.
        {"Period_Time=5|10\nPeriodic_Search=1\n", {5, 10}, false, 0},
        {"Period_Time=5|10\nPeriodic_Search=1\nSel_Time=-3\n", {5, 10}, false, -3},
    };
    for (const Case& c : cases) {
        const KestrelConfig config = Loaded(QByteArray("[SEARCH_CFG]\n") + c.content);
        EXPECT_EQ(config.Periods(), c.periods) << c.content;
        EXPECT_EQ(config.PeriodicSearch(), c.periodic) << c.content;
        EXPECT_EQ(config.PeriodMinutes(), c.minutes) << c.content;
    }
}

TEST_F(KestrelConfigTest, CustomerIdIsDecryptedOrKeptAsRead)
{
    std::string cipher = "C0000C1234";
    // EncryptText turns the string into its stored form in place and returns 1; loading must give
    // back the ten plain characters.
    ASSERT_EQ(Tool::EncryptText(cipher), 1);
    EXPECT_EQ(Loaded(QByteArray("[CUSTOMER_CFG]\nId=") + cipher.c_str() + "\n").CustomerId(), "C0000C1234");

    // Four characters do not make a customer code: the digits stay as read.
    std::string four = "C000";
    ASSERT_EQ(Tool::EncryptText(four), 1);
    EXPECT_EQ(Loaded(QByteArray("[CUSTOMER_CFG]\nId=") + four.c_str() + "\n").CustomerId(), four);

    // A plain id and an empty value come back unchanged.
    EXPECT_EQ(Loaded("[CUSTOMER_CFG]\nId=C0000\n").CustomerId(), "C0000");
    EXPECT_EQ(Loaded("[CUSTOMER_CFG]\nId=\n").CustomerId(), "");

    // The id buffer holds 1499 bytes and a final zero.
    const std::string longId(2000, 'A');
    EXPECT_EQ(Loaded(QByteArray("[CUSTOMER_CFG]\nId=") + longId.c_str() + "\n").CustomerId(),
              std::string(1499, 'A'));
}

// A port is found only when the key holds a number. A non-numeric, empty or missing key returns
// false and leaves the port as given.
TEST_F(KestrelConfigTest, DefaultPorts)
{
    WriteConfig("[DEFAULT_CFG]\nHttp_port=8080\nTcp_port=abc\nRtsp_port=\n");
    KestrelConfig config(m_folder);
    config.LoadConfig();
    struct Case
    {
        const char* key;
        bool found;
        int port;
    };
    const Case cases[] = {
        {"Http_port", true, 8080}, {"Tcp_port", false, -1}, {"Rtsp_port", false, -1}, {"Other", false, -1}};
    for (const Case& c : cases) {
        int port = -1;
        EXPECT_EQ(config.ReadDefaultPort(c.key, port), c.found) << c.key;
        EXPECT_EQ(port, c.port) << c.key;
    }
    // Read afresh at each call.
    WriteConfig("[DEFAULT_CFG]\nHttp_port=81\n");
    int port = 0;
    EXPECT_TRUE(config.ReadDefaultPort("Http_port", port));
    EXPECT_EQ(port, 81);
}

// The default password is read from the DEFAULT_CFG section; 120 bytes come back cut to 96.
TEST_F(KestrelConfigTest, DefaultDevicePasswordIsASetting)
{
    WriteConfig("[DEFAULT_CFG]\nPassword=site-pass@1\n");
    KestrelConfig config(m_folder);
    config.LoadConfig();
    EXPECT_EQ(config.ReadDefaultDevicePassword(), "site-pass@1");
    // The password field of the device list carries at most 96 bytes.
    WriteConfig(QByteArray("[DEFAULT_CFG]\nPassword=") + QByteArray(120, 'p') + QByteArray("\n"));
    EXPECT_EQ(config.ReadDefaultDevicePassword(), std::string(96, 'p'));
}

// WriteLanguage puts the display name of the given row into Default and keeps comments, blank
// lines and the other sections byte for byte. The table has rows 0 to 25, so 26 and -1 are refused
// and the file stays as it was. The new index is also kept in memory, and a fresh load finds it
// again.
TEST_F(KestrelConfigTest, WritingTheLanguageKeepsEveryOtherLine)
{
    const QByteArray before = "; settings of the program\n"
                              "[SETTING]\n"
                              "App_Name=Kestrel\n"
                              "\n"
                              "[LANGUAGE_CFG]\n"
                              "Lang=eng|chs\n"
                              "Default=Klingon\n"
                              "eng=English\n"
                              "[DEVINFO_CFG]\n"
                              "Dev_Info=9215\n";
    WriteConfig(before);
    KestrelConfig config(m_folder);
    config.LoadConfig();
    ASSERT_EQ(config.LanguageIndex(), 0);

    // At start the main window writes the applied row back: "Klingon" becomes "English".
    ASSERT_TRUE(config.WriteLanguage(config.LanguageIndex()));
    QByteArray expected = before;
    expected.replace("Default=Klingon", "Default=English");
    EXPECT_EQ(ReadAll(ConfigPath()), expected);

    ASSERT_TRUE(config.WriteLanguage(1));
    expected.replace("Default=English", "Default=简体中文");
    EXPECT_EQ(ReadAll(ConfigPath()), expected);
    EXPECT_EQ(config.LanguageIndex(), 1);

    EXPECT_FALSE(config.WriteLanguage(26));
    EXPECT_FALSE(config.WriteLanguage(-1));
    EXPECT_EQ(ReadAll(ConfigPath()), expected);

    KestrelConfig reread(m_folder);
    reread.LoadConfig();
    EXPECT_EQ(reread.LanguageIndex(), 1);
}

// WriteColumnMask stores 0x0108 as the decimal 264. WriteSearchParam writes the flag from the low
// byte of its first argument and the minutes to Sel_Time, and also updates the values held in
// memory.
TEST_F(KestrelConfigTest, WritersReplaceOneValueEach)
{
    const QByteArray before =
        "[DEVINFO_CFG]\nDev_Info=9215\n[SEARCH_CFG]\nPeriod_Time=5|10\nPeriodic_Search=0\nSel_Time=5\n";
    WriteConfig(before);
    KestrelConfig config(m_folder);
    config.LoadConfig();

    // The mask is written as received; the forced columns come back at the next load only.
    ASSERT_TRUE(config.WriteColumnMask(0x0108));
    EXPECT_EQ(config.ColumnMask(), 0x0108u);
    // In 0x101 the low byte is 1, so periodic search turns on with 10 minutes.
    ASSERT_TRUE(config.WriteSearchParam(0x101, 10));
    EXPECT_TRUE(config.PeriodicSearch());
    EXPECT_EQ(config.PeriodMinutes(), 10);
    EXPECT_EQ(
        ReadAll(ConfigPath()),
        QByteArray(
            "[DEVINFO_CFG]\nDev_Info=264\n[SEARCH_CFG]\nPeriod_Time=5|10\nPeriodic_Search=1\nSel_Time=10\n"));

    ASSERT_TRUE(config.WriteSearchParam(0x100, 5)); // only the low byte counts
    EXPECT_FALSE(config.PeriodicSearch());
    EXPECT_EQ(
        ReadAll(ConfigPath()),
        QByteArray(
            "[DEVINFO_CFG]\nDev_Info=264\n[SEARCH_CFG]\nPeriod_Time=5|10\nPeriodic_Search=0\nSel_Time=5\n"));

    // A low byte other than 1 is off, in the file as in the running program.
    ASSERT_TRUE(config.WriteSearchParam(0x102, 5));
    EXPECT_FALSE(config.PeriodicSearch());
    EXPECT_EQ(
        ReadAll(ConfigPath()),
        QByteArray(
            "[DEVINFO_CFG]\nDev_Info=264\n[SEARCH_CFG]\nPeriod_Time=5|10\nPeriodic_Search=0\nSel_Time=5\n"));

    // A fresh load without Show_Model brings the forced bits back and drops 0x100, which turns the
    // written 0x0108 into 0x200F.
    KestrelConfig reread(m_folder);
    reread.LoadConfig();
    EXPECT_EQ(reread.ColumnMask(), 0x2007u | 0x0008u);
}

// Spaces around the equals sign and quotes around the number still count as the same value, so the
// three writers here try no write.
TEST_F(KestrelConfigTest, AValueTheFileHoldsAlreadyIsNotWrittenAgain)
{
    // A read-only file refuses every write, so a writer that returns true wrote nothing.
    WriteConfig("[LANGUAGE_CFG]\nDefault = English\n[DEVINFO_CFG]\nDev_Info=\"9215\"\n"
                "[SEARCH_CFG]\nPeriodic_Search=0\nSel_Time=5\n");
    KestrelConfig config(m_folder);
    config.LoadConfig();
    const QString path = QString::fromStdString(ConfigPath());
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_TRUE(config.WriteLanguage(0));
    EXPECT_TRUE(config.WriteColumnMask(9215));
    EXPECT_TRUE(config.WriteSearchParam(0x100, 5));

    // A change is refused by the read-only file and reported; the file stays as it was.
    const QByteArray before = ReadAll(ConfigPath());
    EXPECT_FALSE(config.WriteLanguage(1));
    EXPECT_FALSE(config.WriteColumnMask(9214));
    EXPECT_FALSE(config.WriteSearchParam(1, 5));
    EXPECT_FALSE(config.WriteSearchParam(0, 10));
    EXPECT_EQ(ReadAll(ConfigPath()), before);

    // A key the file lacks is a change, even to an empty value.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    WriteConfig("[SEARCH_CFG]\nPeriodic_Search=0\n");
    // Sel_Time is missing, so even 0 counts as a change and is written.
    ASSERT_TRUE(config.WriteSearchParam(0, 0));
    EXPECT_TRUE(ReadAll(ConfigPath()).contains("Sel_Time=0"));
}

// With no file, the writer creates one holding the key. 9215 is 0x23FF, and a reload without
// Show_Model drops 0x100 to give 0x22FF.
TEST_F(KestrelConfigTest, WritersCreateTheFileWhenMissing)
{
    KestrelConfig config(m_folder);
    config.LoadConfig();
    ASSERT_TRUE(config.WriteColumnMask(9215));
    KestrelConfig reread(m_folder);
    reread.LoadConfig();
    EXPECT_EQ(reread.ColumnMask(), 0x22FFu);
    EXPECT_TRUE(ReadAll(ConfigPath()).contains("Dev_Info=9215"));
}

// The icon comes back as 32x32 and the help picture doubled from 320x264 to 640x528, while the
// logo keeps its own 40x30.
TEST_F(KestrelConfigTest, PicturesAreLoadedAtTheirSizes)
{
    const QString skin = QString::fromStdString(m_folder + "Config File/Skin/");
    ASSERT_TRUE(QDir().mkpath(skin));
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // The reader goes by content, so the icon test does not depend on an icon writer.
    ASSERT_TRUE(icon.save(skin + QStringLiteral("Logo.ico"), "PNG"));
    QImage help(320, 264, QImage::Format_RGB32);
    help.fill(Qt::blue);
    ASSERT_TRUE(help.save(skin + QStringLiteral("Help.bmp"), "BMP"));
    QImage logo(40, 30, QImage::Format_ARGB32);
    logo.fill(Qt::green);
    ASSERT_TRUE(logo.save(skin + QStringLiteral("Pagelogo.png"), "PNG"));

    KestrelConfig config(m_folder);
    config.LoadConfig();
    EXPECT_EQ(config.WindowIcon().size(), QSize(32, 32));
    EXPECT_EQ(config.HelpPicture().size(), QSize(640, 528));
    EXPECT_EQ(config.LogoPicture().size(), QSize(40, 30));
}

// Loads the configuration shipped in the source tree and checks it against the language table: 26
// languages, each key naming a table row by its file name, with the row id equal to the entry's
// position and the row's display name equal to the entry's text.
TEST(ShippedConfig, TheShippedTreeLoads)
{
    KestrelConfig config(KESTREL_SOURCE_DIR "/resources/");
    config.LoadConfig();
    EXPECT_EQ(config.WindowTitle(), QStringLiteral("Kestrel"));
    EXPECT_FALSE(config.VersionText().isEmpty());
    EXPECT_EQ(config.LanguageIndex(), 0);
    EXPECT_EQ(config.Languages().size(), 26u);
    // Each offered language names a row of the table by its file name without ".lang".
    for (const auto& [position, entry] : config.Languages()) {
        const auto& table = LanguageTable();
        // A named capture: clang 14 cannot capture a structured binding itself.
        const auto row =
            std::find_if(table.begin(), table.end(), [&key = entry.key](const LanguageEntry& candidate) {
                const QString file = QString::fromUtf16(candidate.file);
                return file.left(file.indexOf(QLatin1Char('.'))).compare(key, Qt::CaseInsensitive) == 0;
            });
        ASSERT_NE(row, table.end()) << entry.key.toStdString();
        EXPECT_EQ(row->id, position);
        EXPECT_EQ(entry.displayText, QString::fromUtf16(row->displayName));
    }
    // The shipped id is stored enciphered and deciphers to customer codes.
    const std::string id = config.CustomerId();
    EXPECT_FALSE(id.empty());
    // The deciphered id is a run of five-character codes, so its length is a multiple of five.
    EXPECT_EQ(id.size() % 5, 0u);
    EXPECT_EQ(id[0], 'C');
    EXPECT_EQ(config.ColumnMask(), 0x22FFu);
    EXPECT_FALSE(config.Periods().empty());
    int port = 0;
    EXPECT_TRUE(config.ReadDefaultPort("Http_port", port));
    EXPECT_EQ(port, 80);

    // The shipped pictures, the icon read through the icon format.
    EXPECT_EQ(config.WindowIcon().size(), QSize(32, 32));
    EXPECT_EQ(config.HelpPicture().size(), QSize(640, 528));
    EXPECT_FALSE(config.LogoPicture().isNull());

    // The shipped Encode.ini holds the section and key that the resolution list is built from.
    const QByteArray encode = ReadAll(config.EncodePath());
    EXPECT_TRUE(encode.contains("[ENCODE]"));
    EXPECT_TRUE(encode.contains("Resolution="));
}

} // namespace

// The same key is offered 32768 times, but loading stops once every table row has an entry. The
// count equals kLanguageCount, and position 25 still holds the text looked up for eng.
TEST_F(KestrelConfigTest, AHugeLanguageListLoadsOnlyAsManyEntriesAsTheTableHasRows)
{
    QByteArray content = "[LANGUAGE_CFG]\nDefault=English\nLang=";
    for (int i = 0; i < 32768; ++i)
        content += "eng|";
    content += "\neng=English\n";
    const KestrelConfig config = Loaded(content);
    EXPECT_EQ(config.LanguageIndex(), 0);
    ASSERT_EQ(config.Languages().size(), static_cast<std::size_t>(kLanguageCount));
    EXPECT_EQ(config.Languages().at(25).displayText, QStringLiteral("English"));
}
