// The help picture's generator draws the main window with the program's own captions.
#include "HelpPicture.h"

#include "Language.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// KESTREL_SOURCE_DIR supplies the source tree path at build time.
const QString kEnglish = QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File/Lang/eng.lang");

// key -> text of the [String] section of a language file.
QHash<QString, QString> Entries(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> entries;
    // Each bracketed header line switches inStrings, compared case-insensitively. Only lines
    // inside [String] with an "=" after at least one character are split at their first "=". A
    // repeated key keeps its last text.
    bool inStrings = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inStrings = line.compare(QStringLiteral("[String]"), Qt::CaseInsensitive) == 0;
        else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); inStrings && equals > 0)
            entries.insert(line.left(equals), line.mid(equals + 1));
    }
    return entries;
}

TEST(HelpPicture, DrawsTheMainWindowsEnglishCaptionsFromEngLang)
{
    // Loads English. Draw then reports every caption it drew, in order.
    ASSERT_TRUE(CLanguage::GetInstance()->Load(kEnglish, true));
    QStringList captions;
    const QImage picture = HelpPicture::Draw(QStringLiteral("Kestrel"), &captions);
    EXPECT_EQ(picture.size(), QSize(640, 528));

    // Every drawn caption must be some text of eng.lang.
    const QList<QString> english = Entries(kEnglish).values();
    const QSet<QString> texts(english.begin(), english.end());
    for (const QString& caption : captions)
        EXPECT_TRUE(texts.contains(caption)) << caption.toStdString();
    // What the window says, and not what a sketch might call it.
    for (const char* shown :
         {"Devices",    "Batch",       "Storage",   "Settings",   "Search",   "Devices found", "No.",
          "IP Address", "MAC Address", "HTTP Port", "ONVIF Port", "Password", "Start IP",      "Netmask",
          "DNS 1",      "Modify IP",   "Encoding",  "Succeeded",  "Failed",   "Total"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(shown))) << shown;
    // Near-miss wordings that must never appear in the window.
    for (const char* never : {"Codec", "Success", "Failure", "Mask", "NO", "Onvif"})
        EXPECT_FALSE(captions.contains(QString::fromLatin1(never))) << never;
}

TEST(HelpPicture, EveryCaptionFollowsTheLanguageFile)
{
    // Every key of eng.lang given a text of its own: each caption drawn is the file's text.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString marked = folder.filePath(QStringLiteral("marked.lang"));
    QFile file(marked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[String]\n");
    const QHash<QString, QString> english = Entries(kEnglish);
    for (auto entry = english.begin(); entry != english.end(); ++entry)
        file.write((entry.key() + QStringLiteral("=<") + entry.key() + QStringLiteral(">\n")).toUtf8());
    file.close();

    ASSERT_TRUE(CLanguage::GetInstance()->Load(marked, true));
    QStringList captions;
    const QImage markedPicture = HelpPicture::Draw(QStringLiteral("Kestrel"), &captions);
    // English is loaded again afterwards, so the English drawing, and anything after it, uses the
    // real texts.
    ASSERT_TRUE(CLanguage::GetInstance()->Load(kEnglish, true));
    QStringList englishCaptions;
    const QImage englishPicture = HelpPicture::Draw(QStringLiteral("Kestrel"), &englishCaptions);

    // The same number of captions in the same order lets caption i of both drawings be compared as
    // coming from one key.
    ASSERT_EQ(captions.size(), englishCaptions.size());
    EXPECT_GE(captions.size(), 30);
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const QString& caption = captions.at(i);
        ASSERT_TRUE(caption.startsWith(QLatin1Char('<')) && caption.endsWith(QLatin1Char('>')))
            << caption.toStdString();
        // Stripping the angle brackets gives the key, whose English text must equal the English
        // drawing's caption i.
        EXPECT_EQ(english.value(caption.mid(1, caption.size() - 2)), englishCaptions.at(i))
            << caption.toStdString();
    }
    // The two pictures must differ, proving the drawing shows the loaded texts.
    EXPECT_NE(markedPicture, englishPicture);
}

} // namespace
