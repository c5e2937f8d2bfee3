#include "Language.h"

#include "Folders.h"
#include "ProfileFile.h"
#include "Tool.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <thread>
#include <utility>

namespace {

// Section data read from a language file, in UTF-16 code units, like the 2 MB buffer of the loader.
constexpr std::size_t kSectionBufferChars = 1048576;

using TextTable = std::map<QString, QString>;

// The process-wide text table. Load builds the new table aside and swaps it in under the
// exclusive lock, so a reader on a worker thread never sees a half-built table and waits at
// most for the swap, never for the file read.
struct SharedTexts
{
    std::shared_mutex lock;
    TextTable table;
    // The language-table row of the file loaded; none for a file outside the table.
    const LanguageEntry* row = nullptr;
};

SharedTexts& Texts()
{
    // Never destroyed: worker threads may still translate while the process ends.
    static SharedTexts* texts = new SharedTexts;
    return *texts;
}

struct InstanceRegistry
{
    std::mutex lock;
    std::map<std::thread::id, CLanguage*> instances;
};

InstanceRegistry& Registry()
{
    static InstanceRegistry* registry = new InstanceRegistry;
    return *registry;
}

void ReportInstanceFailure()
{
    const QString text = QStringLiteral("new CLanguage() error!");
    // A message box needs the UI thread; elsewhere the failure can only be written out.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QMessageBox::critical(nullptr, QStringLiteral("error"), text, QMessageBox::Ok);
    } else {
        std::fputs("new CLanguage() error!\n", stderr);
    }
}

// The language-table row whose file a path names; none for a file outside the table.
const LanguageEntry* RowOfFile(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    for (const LanguageEntry& entry : LanguageTable()) {
        if (fileName == QString::fromUtf16(entry.file))
            return &entry;
    }
    return nullptr;
}

} // namespace

const std::array<LanguageEntry, kLanguageCount>& LanguageTable()
{
    static const std::array<LanguageEntry, kLanguageCount> table{{
        {0, u"En", u"English", u"eng.lang", "en"},
        {1, u"Chs", u"简体中文", u"chs.lang", "zh_CN"},
        {2, u"Cht", u"繁体中文", u"Cht.lang", "zh_TW"},
        {3, u"It", u"Italiano", u"It.lang", "it"},
        {4, u"Sp", u"Español", u"Sp.lang", "es"},
        {5, u"Jp", u"日本語", u"Jp.lang", "ja"},
        {6, u"Ru", u"Русский", u"Ru.lang", "ru"},
        {7, u"Fr", u"Français", u"Fr.lang", "fr"},
        {8, u"Ge", u"Deutsch", u"Ge.lang", "de"},
        {9, u"Por", u"Portugal", u"Por.lang", "pt_PT"},
        {10, u"Tu", u"Türkçe", u"Tr.lang", "tr"},
        {11, u"Pol", u"Polski", u"Pol.lang", "pl"},
        {12, u"Ro", u"România", u"Ro.lang", "ro"},
        {13, u"Hu", u"Magyar", u"Hu.lang", "hu"},
        {14, u"Fi", u"Suomi", u"Fi.lang", "fi"},
        {15, u"Es", u"Eesti", u"Es.lang", "et"},
        {16, u"Ko", u"한국어", u"Ko.lang", "ko"},
        {17, u"Fa", u"فارسی", u"fa.lang", "fa", true},
        {18, u"Da", u"Dansk", u"Da.lang", "da"},
        {19, u"Bu", u"България", u"Bu.lang", "bg"},
        {20, u"Ar", u"في اللغة العربية", u"Ar.lang", "ar", true},
        {21, u"Cs", u"Čeština", u"Cs.lang", "cs"},
        // Slovene, whatever its code and file name suggest: its name and texts are Slovene.
        {22, u"Sk", u"slovaščina", u"Sk.lang", "sl"},
        {23, u"Hbr", u"עברית", u"Hbr.lang", "he", true},
        {24, u"el", u"Ελληνικά", u"el.lang", "el"},
        {25, u"Thai", u"ไทย", u"Thai.lang", "th"},
    }};
    return table;
}

CLanguage* CLanguage::GetInstance()
{
    InstanceRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const std::thread::id self = std::this_thread::get_id();
    const auto found = registry.instances.find(self);
    if (found != registry.instances.end())
        return found->second;

    // Instances live until the process ends; the registry keeps them reachable.
    CLanguage* instance = new (std::nothrow) CLanguage();
    if (instance == nullptr) {
        ReportInstanceFailure();
        return nullptr;
    }
    registry.instances.emplace(self, instance);
    return instance;
}

bool CLanguage::Load(const QString& path, bool force)
{
    if (!force && path == m_lastPath)
        return true;
    m_lastPath = path;

    TextTable fresh;
    std::vector<std::string> entries;
    try {
        entries = platform::ReadProfileSection(path.toStdString(), "String", kSectionBufferChars);
    } catch (const std::bad_alloc&) {
        return false; // the current table stays
    }
    for (const std::string& entry : entries) {
        if (entry.empty())
            break;
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos)
            continue;
        // The first occurrence of a key wins; neither part is trimmed.
        fresh.try_emplace(
            QString::fromUtf8(entry.data(), static_cast<qsizetype>(equals)),
            QString::fromUtf8(entry.data() + equals + 1, static_cast<qsizetype>(entry.size() - equals - 1)));
    }

    const LanguageEntry* row = RowOfFile(path);
    SharedTexts& texts = Texts();
    {
        std::unique_lock<std::shared_mutex> guard(texts.lock);
        texts.table.swap(fresh);
        texts.row = row;
    }
    // The old table is released here, outside the lock.
    return true;
}

QString CLanguage::GetText(const QString& key) const
{
    SharedTexts& texts = Texts();
    std::shared_lock<std::shared_mutex> guard(texts.lock);
    const auto found = texts.table.find(key);
    if (found == texts.table.end() || found->second.isEmpty())
        return key;
    return found->second;
}

Qt::LayoutDirection CLanguage::Direction()
{
    SharedTexts& texts = Texts();
    std::shared_lock<std::shared_mutex> guard(texts.lock);
    return texts.row != nullptr && texts.row->rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

QString CLanguage::QtLocaleName()
{
    SharedTexts& texts = Texts();
    std::shared_lock<std::shared_mutex> guard(texts.lock);
    return texts.row != nullptr ? QString::fromLatin1(texts.row->qtLocale) : QString();
}

void Tool::LoadLanguage(int index, const QString& baseFolder)
{
    const QString folder = baseFolder + QStringLiteral("Config File/") + QStringLiteral("Lang/");
    if (index < 0 || index >= kLanguageCount)
        return;

    const auto& table = LanguageTable();
    QString path = folder + QString::fromUtf16(table[static_cast<std::size_t>(index)].file);
    if (!platform::FileOrFolderExists(path.toStdString()))
        path = folder + QString::fromUtf16(table[0].file);

    CLanguage* language = CLanguage::GetInstance();
    if (language != nullptr)
        language->Load(path, false);
}
