/*
 * Tests the 26-row language table, the translator that reads a file's [String] section into a
 * shared key-to-text table, and Tool::LoadLanguage, which picks a row's file under a base folder.
 * CLanguage::GetInstance returns one instance per thread, but a Load on any thread changes what
 * every instance's GetText returns. Load with true as its second argument rereads the file.
 * Without it, a path equal to that instance's last path is not read again. Every test works on the
 * same process-wide table, so each loads its own file first instead of relying on an earlier test.
 */
#include "Language.h"

#include "QtCatalogue.h"
#include "Tool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace {

// The KESTREL_TEST_DATA_DIR macro is joined with "/language/" as adjacent string literals at
// compile time, so the build must define it as a string literal.
QString Fixture(const char* name)
{
    return QStringLiteral(KESTREL_TEST_DATA_DIR "/language/") + QString::fromUtf8(name);
}

// Looks the key up through the calling thread's instance. A key with no text, or an empty text,
// comes back as the key itself, so tests compare against the key to mean "not found".
QString Text(const char* key)
{
    return CLanguage::GetInstance()->GetText(QString::fromUtf8(key));
}

// mkpath creates any missing folders first, so callers can write straight into nested paths such
// as "Config File/Lang/". A failed ASSERT_TRUE here returns only from this helper, and the calling
// test goes on.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate drops the old content before writing, so a rewrite never keeps a tail of the
    // previous text.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

TEST(LanguageTable, HoldsTheTwentySixRowsInOrder)
{
    const auto& table = LanguageTable();
    // The loop checks that each row's id equals its index, which lets later lines index the table
    // by id directly.
    ASSERT_EQ(table.size(), 26u);
    for (int i = 0; i < kLanguageCount; ++i)
        EXPECT_EQ(table[static_cast<std::size_t>(i)].id, i);

    struct Row
    {
        int id;
        const char16_t* code;
        const char16_t* name;
        const char16_t* file;
    };
    // Only a sample of rows is checked field by field. Row 10 shows that the file name need not
    // match the code: its code is "Tu" and its file is "Tr.lang".
    const Row rows[] = {
        {0, u"En", u"English", u"eng.lang"},    {1, u"Chs", u"简体中文", u"chs.lang"},
        {2, u"Cht", u"繁体中文", u"Cht.lang"},  {10, u"Tu", u"Türkçe", u"Tr.lang"},
        {17, u"Fa", u"فارسی", u"fa.lang"},      {20, u"Ar", u"في اللغة العربية", u"Ar.lang"},
        {22, u"Sk", u"slovaščina", u"Sk.lang"}, {24, u"el", u"Ελληνικά", u"el.lang"},
        {25, u"Thai", u"ไทย", u"Thai.lang"},
    };
    for (const Row& row : rows) {
        const LanguageEntry& entry = table[static_cast<std::size_t>(row.id)];
        EXPECT_EQ(QString::fromUtf16(entry.code), QString::fromUtf16(row.code)) << row.id;
        EXPECT_EQ(QString::fromUtf16(entry.displayName), QString::fromUtf16(row.name)) << row.id;
        EXPECT_EQ(QString::fromUtf16(entry.file), QString::fromUtf16(row.file)) << row.id;
    }

    // A set drops duplicates, so 26 distinct names for 26 rows means no two rows share a file.
    std::set<QString> files;
    for (const LanguageEntry& entry : table)
        files.insert(QString::fromUtf16(entry.file));
    EXPECT_EQ(files.size(), 26u);
}

TEST(LanguageTable, PersianArabicAndHebrewAreTheRightToLeftRows)
{
    std::set<int> rightToLeft;
    for (const LanguageEntry& entry : LanguageTable()) {
        if (entry.rightToLeft)
            rightToLeft.insert(entry.id);
    }
    // Exactly ids 17, 20 and 23 may be flagged; any other flagged row makes the sets differ.
    EXPECT_EQ(rightToLeft, (std::set<int>{17, 20, 23}));
}

TEST(LanguageTable, EveryRowNamesQtsLocaleOfItsLanguageAndQtsCatalogueWhereThereIsOne)
{
    // Qt's catalogues of Debian's qt6-translations-l10n: none for European Portuguese (only
    // Brazilian), Romanian, Estonian, Slovene, Greek and Thai, which keep Qt's texts in English.
    const std::set<int> withoutCatalogue{9, 12, 15, 22, 24, 25};
    for (const LanguageEntry& entry : LanguageTable()) {
        const QString name = QString::fromLatin1(entry.qtLocale);
        // QLocale falls back to C for a name it does not know, so the next check rejects unknown
        // names. startsWith allows Qt to lengthen a short name, for example "es" to a name with a
        // country.
        const QLocale locale(name);
        EXPECT_NE(locale.language(), QLocale::C) << entry.id;
        EXPECT_TRUE(locale.name().startsWith(name)) << entry.id << " " << locale.name().toStdString();
        // A row must lack a catalogue exactly when its id is in withoutCatalogue, and must have
        // one otherwise.
        EXPECT_EQ(QtCatalogue::PathOf(name).isEmpty(), withoutCatalogue.count(entry.id) == 1) << entry.id;
    }
    const struct
    {
        int id;
        const char* locale;
    } rows[] = {{1, "zh_CN"}, {2, "zh_TW"}, {4, "es"},  {5, "ja"},  {8, "de"},  {9, "pt_PT"}, {10, "tr"},
                {15, "et"},   {17, "fa"},   {19, "bg"}, {22, "sl"}, {23, "he"}, {25, "th"}};
    for (const auto& row : rows)
        EXPECT_STREQ(LanguageTable()[static_cast<std::size_t>(row.id)].qtLocale, row.locale) << row.id;
    // An empty locale name must give no catalogue path.
    EXPECT_TRUE(QtCatalogue::PathOf(QString()).isEmpty());
}

TEST(Translator, EdgeCasesOfTheLanguageFile)
{
    // true forces a read even if this path was the last one loaded.
    ASSERT_TRUE(CLanguage::GetInstance()->Load(Fixture("edge.lang"), true));
    struct Case
    {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"tx.OK", "OK first"},                // the first of two definitions wins
        {"tx.Eq", "a=b=c"},                   // text is everything after the first "="
        {"tx.Blank ", "blank before equals"}, // a blank before "=" belongs to the key
        {"tx.Blank", "tx.Blank"},             // ... so the key without it is not found
        {"tx.Cancel", "tx.Cancel"},           // an empty text shows the key
        {"tx.Case", "lower case key"},        // keys differing in case are different keys
        {"TX.CASE", "upper case key"},
        {"Tx.Case", "Tx.Case"},
        {"line without equals", "line without equals"},
        {"tx.Other", "tx.Other"}, // only [String] is read
        {"tx.After", "tx.After"},
        {"tx.Missing", "tx.Missing"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.key), QString::fromUtf8(c.expected)) << c.key;
    // Texts outside Latin-1 must come through intact, so the file is read as UTF-8.
    EXPECT_EQ(Text("tx.Unicode"), QStringLiteral("简体中文 Русский עברית"));
}

TEST(Translator, MissingFileOrSectionEmptiesTheTable)
{
    ASSERT_TRUE(CLanguage::GetInstance()->Load(Fixture("alpha.lang"), true));
    ASSERT_EQ(Text("tx.OK"), QStringLiteral("Alpha"));

    // Load still reports success for a file without a [String] section. The earlier Alpha text is
    // cleared rather than kept, so the lookup falls back to the key.
    EXPECT_TRUE(CLanguage::GetInstance()->Load(Fixture("nosection.lang"), true));
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("tx.OK"));

    ASSERT_TRUE(CLanguage::GetInstance()->Load(Fixture("alpha.lang"), true));
    // A missing file also succeeds and empties the table.
    EXPECT_TRUE(CLanguage::GetInstance()->Load(Fixture("does-not-exist.lang"), true));
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("tx.OK"));
}

TEST(Translator, SamePathTwiceReadsTheFileOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("once.lang"));
    WriteFile(path, "[String]\ntx.OK=first read\n");

    CLanguage* language = CLanguage::GetInstance();
    // First load of this path without force: the file is read.
    ASSERT_TRUE(language->Load(path));
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("first read"));

    WriteFile(path, "[String]\ntx.OK=second read\n");
    // Same path, no force: the rewritten file is not read, so the old text stays.
    EXPECT_TRUE(language->Load(path));
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("first read"));

    // Forcing the load picks up the rewritten content.
    EXPECT_TRUE(language->Load(path, true));
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("second read"));
}

TEST(Translator, InstancesArePerThreadAndShareOneTable)
{
    CLanguage* mine = CLanguage::GetInstance();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(CLanguage::GetInstance(), mine);
    ASSERT_TRUE(mine->Load(Fixture("beta.lang"), true));

    CLanguage* theirs = nullptr;
    CLanguage* theirsAgain = nullptr;
    QString seen;
    // The worker gets an instance different from the main thread's and the same one on both calls.
    // It still reads the beta table the main thread loaded.
    std::thread worker([&] {
        theirs = CLanguage::GetInstance();
        theirsAgain = CLanguage::GetInstance();
        seen = theirs->GetText(QStringLiteral("tx.OK"));
    });
    worker.join();
    EXPECT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirs, theirsAgain);
    EXPECT_EQ(seen, QStringLiteral("Beta"));

    // The last path is kept per instance: another thread's instance still reads the file.
    ASSERT_TRUE(mine->Load(Fixture("alpha.lang"), true));
    // The loader thread's instance has no last path of beta.lang, so its unforced Load reads the
    // file. That replaces the table the main thread's instance sees.
    std::thread loader([] { CLanguage::GetInstance()->Load(Fixture("beta.lang")); });
    loader.join();
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("Beta"));
}

TEST(Translator, ManyThreadsGetTheirOwnInstance)
{
    constexpr int kThreads = 16;
    std::vector<CLanguage*> instances(kThreads, nullptr);
    std::vector<std::thread> threads;
    // Every instance pointer is stored before any comparison. A set of size 16 with no null means
    // no two threads got the same instance.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&instances, i] { instances[static_cast<std::size_t>(i)] = CLanguage::GetInstance(); });
    for (std::thread& thread : threads)
        thread.join();
    std::set<CLanguage*> distinct(instances.begin(), instances.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads));
    EXPECT_EQ(distinct.count(nullptr), 0u);
}

TEST(Translator, ReadersNeverSeeAHalfBuiltTable)
{
    CLanguage* language = CLanguage::GetInstance();
    ASSERT_TRUE(language->Load(Fixture("alpha.lang"), true));

    // Readers spin until stop is set. Any text other than Alpha or Beta counts as unexpected, such
    // as the key itself, which an empty or partly built table would return.
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            CLanguage* mine = CLanguage::GetInstance();
            while (!stop.load()) {
                const QString text = mine->GetText(QStringLiteral("tx.OK"));
                if (text != QStringLiteral("Alpha") && text != QStringLiteral("Beta"))
                    ++unexpected;
            }
        });
    }
    // 200 forced loads alternate: even rounds load beta.lang, odd rounds alpha.lang. Round 199 is
    // odd, so alpha.lang is loaded last.
    for (int round = 0; round < 200; ++round)
        language->Load(Fixture(round % 2 == 0 ? "beta.lang" : "alpha.lang"), true);
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(unexpected.load(), 0);
}

class LoadLanguageTest : public ::testing::Test
{
protected:
    // Each test gets a fresh temporary folder with files under "Config File/Lang/" for rows 0, 1,
    // 10, 20 and 23. Other rows' files are absent, which the fallback tests rely on.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_base = m_dir.path() + QStringLiteral("/");
        const QString lang = m_base + QStringLiteral("Config File/Lang/");
        WriteFile(lang + QStringLiteral("eng.lang"), "[String]\ntx.OK=OK\n");
        WriteFile(lang + QStringLiteral("chs.lang"), "[String]\ntx.OK=确定\n");
        WriteFile(lang + QStringLiteral("Tr.lang"), "[String]\ntx.OK=Tamam\n");
        WriteFile(lang + QStringLiteral("Ar.lang"), "[String]\ntx.OK=موافق\n");
        WriteFile(lang + QStringLiteral("Hbr.lang"), "[String]\ntx.OK=אישור\n");
    }

    QTemporaryDir m_dir;
    QString m_base;
};

TEST_F(LoadLanguageTest, LoadsTheRowsFileAndFallsBackToEnglish)
{
    Tool::LoadLanguage(1, m_base);
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("确定"));

    // Row 10 has the code "Tu" but the file "Tr.lang".
    Tool::LoadLanguage(10, m_base);
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("Tamam"));

    // Row 5's file is absent: English.
    Tool::LoadLanguage(5, m_base);
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("OK"));
}

TEST_F(LoadLanguageTest, TheTextsDirectionAndQtLocaleAreThoseOfTheFileLoaded)
{
    // Rows 20 (Ar.lang) and 23 (Hbr.lang) are right to left; row 17's file (fa.lang) is absent,
    // so that English is loaded instead, left to right.
    const struct
    {
        int index;
        Qt::LayoutDirection direction;
        const char* qtLocale;
    } rows[] = {{20, Qt::RightToLeft, "ar"},   {0, Qt::LeftToRight, "en"},  {23, Qt::RightToLeft, "he"},
                {1, Qt::LeftToRight, "zh_CN"}, {20, Qt::RightToLeft, "ar"}, {17, Qt::LeftToRight, "en"}};
    for (const auto& row : rows) {
        Tool::LoadLanguage(row.index, m_base);
        EXPECT_EQ(CLanguage::Direction(), row.direction) << row.index;
        EXPECT_EQ(CLanguage::IsRightToLeft(), row.direction == Qt::RightToLeft) << row.index;
        EXPECT_EQ(CLanguage::QtLocaleName(), QString::fromLatin1(row.qtLocale)) << row.index;
    }
    // A file outside the table is left to right, whatever its texts.
    const QString other = m_base + QStringLiteral("Ar-copy.lang");
    WriteFile(other, "[String]\ntx.OK=موافق\n");
    // Loading Ar.lang first sets right to left, so the checks that follow show the other file
    // resets it.
    ASSERT_TRUE(CLanguage::GetInstance()->Load(m_base + QStringLiteral("Config File/Lang/Ar.lang"), true));
    ASSERT_TRUE(CLanguage::IsRightToLeft());
    ASSERT_TRUE(CLanguage::GetInstance()->Load(other, true));
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("موافق"));
    EXPECT_EQ(CLanguage::Direction(), Qt::LeftToRight);
    EXPECT_TRUE(CLanguage::QtLocaleName().isEmpty());
}

TEST_F(LoadLanguageTest, IndexOutsideTheTableKeepsTheCurrentTexts)
{
    Tool::LoadLanguage(1, m_base);
    ASSERT_EQ(Text("tx.OK"), QStringLiteral("确定"));
    // 26 is one past the last row; -1 and 1000 are also outside the table, and none of them
    // replaces the texts.
    for (int index : {26, -1, 1000})
        Tool::LoadLanguage(index, m_base);
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("确定"));
}

TEST_F(LoadLanguageTest, WithoutAnyFileKeysShowAsThemselves)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // The empty folder holds neither row 3's file nor eng.lang, so nothing is loaded and keys show
    // as themselves.
    Tool::LoadLanguage(3, empty.path() + QStringLiteral("/"));
    EXPECT_EQ(Text("tx.OK"), QStringLiteral("tx.OK"));
}

} // namespace
