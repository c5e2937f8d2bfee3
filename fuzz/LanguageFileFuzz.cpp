// Feeds arbitrary bytes to the translator as a language file. Loading never fails and never
// crashes; afterwards every key of the file's [String] section translates to the text of its
// first line (the key itself when that text is empty), a key the file does not hold translates
// to itself, and loading the same file again gives the same table.
// The file lives in memory-backed /dev/shm where there is one and is removed after every input.
#include "Language.h"
#include "ProfileFile.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The buffer the translator reads the section with, in UTF-16 code units.
constexpr std::size_t kSectionChars = 1048576;

std::string TempPath()
{
    struct stat info
    {
    };
    const std::string folder = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    return folder + "/kestrel-language-fuzz-" + std::to_string(getpid()) + ".lang";
}

class RemoveAfterInput
{
public:
    explicit RemoveAfterInput(const std::string& path) : m_path(path) {}
    ~RemoveAfterInput() { unlink(m_path.c_str()); }
    RemoveAfterInput(const RemoveAfterInput&) = delete;
    RemoveAfterInput& operator=(const RemoveAfterInput&) = delete;

private:
    const std::string& m_path;
};

struct Entry
{
    QString key;
    QString text;
};

// The "key=text" lines of [String] as the translator must see them: split at the first "=",
// nothing trimmed, lines without "=" skipped.
std::vector<Entry> ExpectedEntries(const std::string& path)
{
    std::vector<Entry> entries;
    for (const std::string& line : platform::ReadProfileSection(path, "String", kSectionChars)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        entries.push_back(
            {QString::fromUtf8(line.substr(0, equals)), QString::fromUtf8(line.substr(equals + 1))});
    }
    return entries;
}

// What the translator must give for a key: the text of its first line, or the key itself.
QString ExpectedText(const std::vector<Entry>& entries, const QString& key)
{
    for (const Entry& entry : entries) {
        if (entry.key == key)
            return entry.text.isEmpty() ? key : entry.text;
    }
    return key;
}

void CheckTable(const CLanguage& language, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        if (language.GetText(entry.key) != ExpectedText(entries, entry.key))
            std::abort();
    }
    const QString absent = QStringLiteral("tx.NotInAnyLanguageFile");
    if (language.GetText(absent) != ExpectedText(entries, absent))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = TempPath();
    static const QString languagePath = QString::fromStdString(path);
    CLanguage* language = CLanguage::GetInstance();
    if (language == nullptr)
        std::abort();

    const RemoveAfterInput remove(path);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (!language->Load(languagePath, true))
        std::abort();
    const std::vector<Entry> entries = ExpectedEntries(path);
    CheckTable(*language, entries);

    // Asking for the same file again without force keeps the table; forcing reads it again.
    if (!language->Load(languagePath, false))
        std::abort();
    CheckTable(*language, entries);
    if (!language->Load(languagePath, true))
        std::abort();
    CheckTable(*language, entries);
    return 0;
}
