/*
 * Checks the shipped language files against eng.lang and against the program's sources.
 * ParseLangFile reads a file strictly into a key map plus a list of every problem, and eng.lang is
 * parsed once and shared as the reference. Each file that LanguageTable names must parse cleanly,
 * hold exactly eng.lang's keys including the core ones, and keep each text's printf conversions in
 * order. The translator must return eng.lang's texts unchanged, and every key literal that two
 * patterns find in the source folders must exist in eng.lang.
 */
#include "Language.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Built by literal concatenation with a compile-time macro, so the files are read from the source
// tree; the trailing slash lets file names be appended directly.
const QString kLangFolder = QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File/Lang/");

// readable stays false when the file cannot be opened, and nothing else is then checked. errors
// collects every problem instead of stopping at the first. texts keeps the first text of a
// duplicated key, because emplace does not overwrite.
struct LangFile
{
    bool readable = false;
    std::vector<QString> errors;
    std::map<QString, QString> texts;
};

// A strict reading of a shipped language file: UTF-8 without a byte-order mark, one
// "[String]" section, and in it only "key=text" lines with unique keys and non-empty texts.
LangFile ParseLangFile(const QString& path)
{
    LangFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.readable = true;
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        result.errors.push_back(QStringLiteral("starts with a byte-order mark"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Invalid bytes are reported, and decoding goes on with replacement characters, so the
    // remaining lines are still checked.
    if (decoder.hasError())
        result.errors.push_back(QStringLiteral("not valid UTF-8"));

    bool inString = false;
    int sections = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Accepts CRLF endings by dropping one trailing carriage return.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (line.startsWith(QLatin1Char('['))) {
            // Any bracket line counts as a section, including a repeated [String]. A second
            // [String] therefore raises sections to 2 and fails the final check.
            inString = line == QStringLiteral("[String]");
            ++sections;
            if (!inString)
                result.errors.push_back(where + QStringLiteral("unexpected section ") + line);
            continue;
        }
        if (!inString) {
            result.errors.push_back(where + QStringLiteral("outside [String]"));
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Rejects both a missing '=' (-1) and an empty key (0). Only the first '=' splits, so a
        // text may itself contain '='.
        if (equals <= 0) {
            result.errors.push_back(where + QStringLiteral("not key=text: ") + line);
            continue;
        }
        const QString key = line.left(equals);
        const QString value = line.mid(equals + 1);
        // Blanks around a key are reported, but the untrimmed key is still stored.
        if (key != key.trimmed())
            result.errors.push_back(where + QStringLiteral("blank around key ") + key);
        if (value.isEmpty())
            result.errors.push_back(where + QStringLiteral("empty text for ") + key);
        if (!result.texts.emplace(key, value).second)
            result.errors.push_back(where + QStringLiteral("duplicate key ") + key);
    }
    // Also fails a file with no section line at all.
    if (sections != 1)
        result.errors.push_back(QStringLiteral("expected exactly one section, found %1").arg(sections));
    return result;
}

const LangFile& English()
{
    // Parsed once on first use and shared by every test; the static local is initialised once,
    // even under concurrent calls.
    static const LangFile english = ParseLangFile(kLangFolder + QStringLiteral("eng.lang"));
    return english;
}

// The printf conversions of a text, in order ("%s", "%d", ...); "%%" is not one.
QStringList Conversions(const QString& text)
{
    // Matches "%%" or a conversion with optional flags, width, precision and an l or h length
    // before one letter. For example, "Found %d of %5.1lf%%" gives ["%d", "%5.1lf"], and the "%%"
    // is dropped.
    static const QRegularExpression pattern(
        QStringLiteral("%(?:%|[-+ #0]*[0-9]*(?:\\.[0-9]+)?(?:l|ll|h)?[a-zA-Z])"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QString conversion = it.next().captured(0);
        if (conversion != QStringLiteral("%%"))
            found.push_back(conversion);
    }
    return found;
}

// Keys of the main window, the menu, the message box, the device list and the login: every
// language of the table carries at least these.
const char* const kCoreKeys[] = {
    "msg.Msg",
    "msg.Exit",
    "tx.OK",
    "tx.Cancel",
    "info.Searching_wait",
    "info.Configuring_wait",
    "info.operate_completed",
    "info.operate_fail",
    "tx.Search",
    "tx.dev_num_descri",
    "menu.Dev_info",
    "menu.Batch_Operate",
    "menu.Capacity_calucator",
    "menu.Network",
    "menu.Setting",
    "tx.Sys_set",
    "ck.NO",
    "ck.IP",
    "ck.MAC",
    "ck.Type",
    "ck.Version",
    "ck.HTTP_port",
    "ck.TCP_port",
    "ck.Onvif_port",
    "ck.Model",
    "ck.Cloud",
    "ck.Dev_time",
    "ck.Dev_start_time",
    "ck.Release_time",
    "ck.Login_state",
    "ck.ModifyCodec",
    "tx.Find",
    "tx.All",
    "tx.NetworkModify",
    "tx.Export",
    "tx.Password",
    "tx.Beginip",
    "tx.Gateway",
    "tx.Mask",
    "tx.PriDns",
    "tx.SndDns",
    "tx.Modifyip",
    "tx.SelectAll",
    "tx.ModifyTotal",
    "tx.ModifySuccess",
    "tx.ModifyFail",
    "tx.Logined",
    "tx.unLogin",
    "tx.Username",
    "tx.Ip",
    "msg.Login",
    "msg.Login_first",
    "info.login_fail_s",
};

TEST(LanguageFiles, EnglishIsWellFormed)
{
    const LangFile& english = English();
    ASSERT_TRUE(english.readable);
    for (const QString& error : english.errors)
        ADD_FAILURE() << "eng.lang: " << error.toStdString();
    // Catches an eng.lang that parses without errors but holds too few texts, which the error list
    // alone would not report.
    EXPECT_GT(english.texts.size(), 200u);
}

TEST(LanguageFiles, EveryRowHasAFileWithExactlyTheEnglishKeys)
{
    const LangFile& english = English();
    ASSERT_TRUE(english.readable);
    for (const LanguageEntry& row : LanguageTable()) {
        const QString name = QString::fromUtf16(row.file);
        SCOPED_TRACE(name.toStdString());
        const LangFile file = ParseLangFile(kLangFolder + name);
        ASSERT_TRUE(file.readable) << "missing";
        for (const QString& error : file.errors)
            ADD_FAILURE() << error.toStdString();
        for (const auto& [key, text] : file.texts) {
            const auto found = english.texts.find(key);
            if (found == english.texts.end()) {
                ADD_FAILURE() << "key not in eng.lang: " << key.toStdString();
                continue;
            }
            // A translated format must take the same arguments in the same order.
            EXPECT_EQ(Conversions(text), Conversions(found->second)) << key.toStdString();
            // The password rule carries its numbers as the words PT and PL.
            if (key == QStringLiteral("tx.PassWordRule")) {
                for (const QString& mark : {QStringLiteral("PT"), QStringLiteral("PL")})
                    EXPECT_EQ(text.count(mark), found->second.count(mark)) << mark.toStdString();
            }
        }
        // Core keys are reported by name here, besides the full comparison with eng.lang below.
        for (const char* key : kCoreKeys)
            EXPECT_TRUE(file.texts.count(QString::fromUtf8(key))) << "lacks " << key;
        // eng.lang holds every key the code looks up (checked below), so a file that lacks one
        // of its keys would show that key raw.
        for (const auto& entry : english.texts) {
            if (!file.texts.count(entry.first))
                ADD_FAILURE() << "lacks " << entry.first.toStdString();
        }
    }
}

TEST(LanguageFiles, SimplifiedChineseCarriesEveryKey)
{
    const LangFile chinese = ParseLangFile(kLangFolder + QStringLiteral("chs.lang"));
    ASSERT_TRUE(chinese.readable);
    // Checks presence only: keys that chs.lang has beyond eng.lang do not fail this test.
    for (const auto& entry : English().texts)
        EXPECT_TRUE(chinese.texts.count(entry.first)) << "chs.lang lacks " << entry.first.toStdString();
}

TEST(LanguageFiles, TheTranslatorReadsEveryEnglishText)
{
    const LangFile& english = English();
    // The translator's own reading must agree, text for text, with the strict parse.
    ASSERT_TRUE(CLanguage::GetInstance()->Load(kLangFolder + QStringLiteral("eng.lang"), true));
    for (const auto& [key, text] : english.texts)
        EXPECT_EQ(CLanguage::GetInstance()->GetText(key), text) << key.toStdString();
}

// Every language key that the program's code looks up must be in eng.lang: literal keys with
// the usual prefixes anywhere in the sources, and any literal handed straight to the translator.
TEST(LanguageFiles, EnglishHasEveryKeyTheCodeLooksUp)
{
    const LangFile& english = English();
    ASSERT_TRUE(english.readable);
    // Any quoted literal with one of these prefixes counts, such as "tx.OK", wherever it appears
    // in a source file.
    static const QRegularExpression prefixed(QStringLiteral("\"((?:tx|ck|msg|info|menu)\\.[A-Za-z0-9_]+)\""));
    // A literal given as the first argument of GetText or Text, bare or through QStringLiteral,
    // QString::fromUtf8 or QString::fromLatin1, optionally with a u prefix. Literals containing
    // quotes or backslashes are not matched.
    static const QRegularExpression handed(
        QStringLiteral("\\b(?:GetText|Text)\\s*\\(\\s*(?:(?:QStringLiteral|QString::fromUtf8|QString::"
                       "fromLatin1)\\s*\\(\\s*)?u?"
                       "\"([^\"\\\\]+)\""));

    // emplace keeps the first file found for a key, so each missing key is reported once.
    std::map<QString, QString> missing; // key -> first file that uses it
    int scanned = 0;
    for (const char* folder :
         {"app", "services", "workspace", "ui", "devices", "operations", "capacity", "shell"}) {
        QDirIterator it(QStringLiteral(KESTREL_SOURCE_DIR "/") + QString::fromUtf8(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            ++scanned;
            const QString source = QString::fromUtf8(file.readAll());
            for (const QRegularExpression* pattern : {&prefixed, &handed}) {
                for (auto match = pattern->globalMatch(source); match.hasNext();) {
                    const QString key = match.next().captured(1);
                    if (!english.texts.count(key))
                        missing.emplace(key, path);
                }
            }
        }
    }
    // A count of zero means no source was read, which would otherwise pass with nothing checked.
    EXPECT_GT(scanned, 0);
    for (const auto& [key, path] : missing)
        ADD_FAILURE() << "eng.lang lacks \"" << key.toStdString() << "\", used in " << path.toStdString();
}

} // namespace
