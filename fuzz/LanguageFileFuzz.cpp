// Feeds arbitrary bytes to the translator as a language file. Loading never fails and never
// crashes; afterwards every key of the file's [String] section translates to the text of its
// first line (the key itself when that text is empty), a key the file does not hold translates
// to itself, and loading the same file again gives the same table.
// The file lives in memory (ScratchFile) and is removed after every input.
#include "Language.h"
#include "ProfileFile.h"
#include "ScratchFile.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// The buffer the translator reads the section with, in UTF-16 code units.
constexpr std::size_t kSectionChars = 1048576;

// What the translator must give for each key of the file's [String] section: the text of the
// key's first line, split at its first "=" with nothing trimmed (lines without "=" skipped), or
// the key itself when that text is empty.
std::map<QString, QString> ExpectedTable(const std::string& path)
{
    std::map<QString, QString> table;
    for (const std::string& line : platform::ReadProfileSection(path, "String", kSectionChars)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const QString key = QString::fromUtf8(line.substr(0, equals));
        const QString text = QString::fromUtf8(line.substr(equals + 1));
        table.try_emplace(key, text.isEmpty() ? key : text);
    }
    return table;
}

void CheckTable(const CLanguage& language, const std::map<QString, QString>& expected)
{
    for (const auto& [key, text] : expected) {
        if (language.GetText(key) != text)
            std::abort();
    }
    const QString absent = QStringLiteral("tx.NotInAnyLanguageFile");
    if (!expected.contains(absent) && language.GetText(absent) != absent)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFile file("kestrel-language-fuzz", ".lang");
    static const QString languagePath = QString::fromStdString(file.path());
    const std::string& path = file.path();
    CLanguage* language = CLanguage::GetInstance();
    if (language == nullptr)
        std::abort();

    const ScratchFile::Input input = file.hold(data, size);
    if (!language->Load(languagePath, true))
        std::abort();
    const std::map<QString, QString> expected = ExpectedTable(path);
    CheckTable(*language, expected);

    // Asking for the same file again without force keeps the table; forcing reads it again.
    if (!language->Load(languagePath, false))
        std::abort();
    CheckTable(*language, expected);
    if (!language->Load(languagePath, true))
        std::abort();
    CheckTable(*language, expected);
    return 0;
}
