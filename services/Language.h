#pragma once

#include <QString>
#include <Qt>
#include <array>

// One row of the built-in language table.
struct LanguageEntry
{
    int id;
    const char16_t* code;
    const char16_t* displayName;
    const char16_t* file;
    // Qt's name of the language's locale, which names Qt's translation catalogue of it.
    const char* qtLocale;
    // Written from right to left (Persian, Arabic, Hebrew).
    bool rightToLeft = false;
};

constexpr int kLanguageCount = 26;
// The 26 rows, row 0 English ("eng.lang") being the fall-back.
const std::array<LanguageEntry, kLanguageCount>& LanguageTable();

// Translator of language keys ("tx.", "ck.", "msg.", "info.", "menu.") to display texts.
// One instance per thread that asks for one; one text table shared by all instances.
// A missing key, or a key with an empty text, translates to the key itself.
// Load reads the file into a new table and swaps it in under a reader-writer lock, so GetText
// on a worker thread never sees a half-built table and never waits for the file.
// The texts' writing direction travels with them: a file of a right-to-left row of the language
// table makes Direction() right to left until another file is loaded.
class CLanguage final
{
public:
    static CLanguage* GetInstance();
    bool Load(const QString& path, bool force = false);
    QString GetText(const QString& key) const;
    // Writing direction of the texts loaded last (left to right before any load).
    static Qt::LayoutDirection Direction();
    static bool IsRightToLeft() { return Direction() == Qt::RightToLeft; }
    // Qt's locale name of the texts loaded last ("de", "fa"); empty before any load and for a
    // file outside the language table.
    static QString QtLocaleName();

    // Convenience for the common call: the calling thread's instance, then GetText; without an
    // instance (out of memory, already reported) the key itself.
    static QString Text(const char* key)
    {
        const CLanguage* language = GetInstance();
        const QString keyText = QString::fromLatin1(key);
        return language != nullptr ? language->GetText(keyText) : keyText;
    }

private:
    CLanguage() = default;
    QString m_lastPath;
};
