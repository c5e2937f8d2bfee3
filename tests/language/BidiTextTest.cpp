#include "BidiText.h"

#include "Language.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFsi = QString(QChar(BidiText::kFirstStrongIsolate));
const QString kPdi = QString(QChar(BidiText::kPopDirectionalIsolate));
const QString kRli = QString(QChar(BidiText::kRightToLeftIsolate));
const QString kArabicVersion = QString::fromUtf8("الإصدار:");
const QString kHebrewDays = QString::fromUtf8("ימים");

// Loads a language file of the given table name, so that the translator's direction is that row's.
class BidiTextTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void TearDown() override { Load("eng.lang"); }

    void Load(const char* fileName)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + QLatin1String(fileName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[String]\ntx.OK=OK\n");
        file.close();
        ASSERT_TRUE(CLanguage::GetInstance()->Load(path, true));
    }

    QTemporaryDir m_dir;
};

TEST(BidiText, FindsRightToLeftLetters)
{
    const struct
    {
        QString text;
        bool rightToLeft;
    } rows[] = {
        {kArabicVersion, true},
        {QString::fromUtf8("DNS المفضل"), true},
        {kHebrewDays, true},
        {QString::fromUtf8("دستگاه‌های یافت‌شده"), true},
        {QStringLiteral("2026-12-12  18:00:00"), false},
        {QStringLiteral("V1.0.0 (build 7)"), false},
        {QStringLiteral("tx.Add_channel"), false},
        {QString::fromUtf8("简体中文"), false},
        {QString(), false},
        // Digits of the Arabic script are numbers, not letters.
        {QString::fromUtf8("١٢٣"), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(BidiText::HasRightToLeftLetters(row.text), row.rightToLeft) << row.text.toStdString();
}

TEST(BidiText, IsolatedWrapsEveryNonEmptyText)
{
    EXPECT_EQ(BidiText::Isolated(QStringLiteral("127.0.0.1")), kFsi + QStringLiteral("127.0.0.1") + kPdi);
    EXPECT_EQ(BidiText::Isolated(kHebrewDays), kFsi + kHebrewDays + kPdi);
    EXPECT_EQ(BidiText::Isolated(QString()), QString());
}

TEST(BidiText, LeftToRightRunsInsideRightToLeftTextAreIsolated)
{
    // "<" and ">" stand for the isolate marks in the expected texts.
    const char* const cases[][2] = {
        {"فعال‌سازی H.264+/H.265+", "فعال‌سازی <H.264+/H.265+>"},
        {"H.264+/H.265+ فعال", "<H.264+/H.265+> فعال"},
        // Brackets around the run stay outside; a group the run opens and closes is its own.
        {"نرخ بیت (Kb/s)", "نرخ بیت (<Kb/s>)"},
        {"فاصله فریم I (100ms)", "فاصله فریم <I (100ms)>"},
        // Blanks and punctuation after the run, a "-" too, stay outside.
        {"ورود به 127.0.0.1.", "ورود به <127.0.0.1>."},
        {"Wi-Fi- شبکه", "<Wi-Fi>- شبکه"},
        {"بیش از 50% پر", "بیش از <50%> پر"},
        {"DNS המועדף", "<DNS> המועדף"},
        // Parts already isolated, and right-to-left digits, are left alone.
        {"<127.1.0.21>  موفق", "<127.1.0.21>  موفق"},
        {"١٢٣ روز", "١٢٣ روز"},
        {"کلمه عبور", "کلمه عبور"},
        {"", ""},
    };
    const auto marks = [](const char* text) {
        return QString::fromUtf8(text).replace(QLatin1Char('<'), kFsi).replace(QLatin1Char('>'), kPdi);
    };
    for (const auto& entry : cases)
        EXPECT_EQ(BidiText::IsolateLeftToRightRuns(marks(entry[0])), marks(entry[1])) << entry[0];
}

TEST_F(BidiTextTest, LeftToRightLanguagesKeepTheirTextsAsTheyWere)
{
    for (const char* file : {"eng.lang", "chs.lang", "Tr.lang"}) {
        Load(file);
        EXPECT_EQ(BidiText::Value(QStringLiteral("8")), QStringLiteral("8")) << file;
        EXPECT_EQ(BidiText::Join(QStringLiteral("Version:"), QStringLiteral(" "), QStringLiteral("V1.0.0")),
                  QStringLiteral("Version: V1.0.0"))
            << file;
        EXPECT_EQ(
            BidiText::Join(QStringLiteral("127.1.0.21"), QStringLiteral("  "), QStringLiteral("Succeeded")),
            QStringLiteral("127.1.0.21  Succeeded"))
            << file;
    }
}

TEST_F(BidiTextTest, RightToLeftLanguagesIsolateTheValues)
{
    const struct
    {
        const char* file;
        QString first;
        QString separator;
        QString second;
        QString joined;
    } rows[] = {
        // Caption first, value second.
        {"Ar.lang", kArabicVersion, QStringLiteral(" "), QStringLiteral("V1.0.0"),
         kArabicVersion + QStringLiteral(" ") + kFsi + QStringLiteral("V1.0.0") + kPdi},
        // Value first: a number and its unit, an address and its status.
        {"Hbr.lang", QStringLiteral("30"), QStringLiteral(" "), kHebrewDays,
         kFsi + QStringLiteral("30") + kPdi + QStringLiteral(" ") + kHebrewDays},
        {"fa.lang", QStringLiteral("127.1.0.21"), QStringLiteral("  "), QString::fromUtf8("موفق"),
         kFsi + QStringLiteral("127.1.0.21") + kPdi + QStringLiteral("  ") + QString::fromUtf8("موفق")},
        // An untranslated key is isolated like a value; with no right-to-left letter in either
        // part, the whole is a right-to-left isolate, so that the parts still read from the right.
        {"Ar.lang", QStringLiteral("tx.Days"), QStringLiteral(" "), QStringLiteral("8"),
         kRli + kFsi + QStringLiteral("tx.Days") + kPdi + QStringLiteral(" ") + kFsi + QStringLiteral("8") +
             kPdi + kPdi},
        // An address and a percentage, as a status stands behind an address.
        {"fa.lang", QStringLiteral("127.1.0.21"), QStringLiteral("  "), QStringLiteral("70%"),
         kRli + kFsi + QStringLiteral("127.1.0.21") + kPdi + QStringLiteral("  ") + kFsi +
             QStringLiteral("70%") + kPdi + kPdi},
    };
    for (const auto& row : rows) {
        Load(row.file);
        EXPECT_EQ(BidiText::Join(row.first, row.separator, row.second), row.joined) << row.file;
    }
    Load("Ar.lang");
    EXPECT_EQ(BidiText::Value(QStringLiteral("#")), kFsi + QStringLiteral("#") + kPdi);
}

} // namespace
