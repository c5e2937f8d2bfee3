/*
 * Reads the program's settings from Config.ini and writes changed values back to it. LoadConfig
 * builds the paths first, then keeps one parsed view of the file in m_loadingView, so that every
 * read during the load goes through Profile() to that view; it then drops the view, so that later
 * reads parse the file afresh and see what the writers stored. Texts come as QString through
 * ReadText; ReadAnsi converts them to local 8-bit text for lists, numbers and the customer id.
 * Every writer goes through WriteChanged, which reads the current value first and writes only a
 * difference.
 */
#include "KestrelConfig.h"

#include "Language.h"
#include "ProfileFile.h"
#include "Scoutlink.h"
#include "Tool.h"

#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Buffer sizes passed to the profile reads; they cap how long a value read can be.
constexpr std::size_t kTitleChars = 3000;
constexpr std::size_t kCustomerIdChars = 3000;
constexpr std::size_t kListChars = 524288;
constexpr std::size_t kPortChars = 512;
// The Dev_Info value used when the file has none.
constexpr int kDefaultDevInfo = 9215;

constexpr QSize kIconSize(32, 32);
constexpr QSize kHelpPictureSize(640, 528);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Only ASCII letters are folded, so other bytes must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string_view TrimBlanks(std::string_view text)
{
    // Leading spaces and tabs are skipped, and trailing ones along with a carriage return, so a
    // key from a CRLF line still matches: " Show_Help \r" gives "Show_Help".
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

QImage LoadIcon(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    QImage first;
    // An icon file may hold several sizes: take the 32 x 32 one, else scale the first.
    do {
        QImage image = reader.read();
        if (image.isNull())
            break;
        if (image.size() == kIconSize)
            return image;
        if (first.isNull())
            first = image;
    } while (reader.jumpToNextImage());
    // Null when no image of the file could be read.
    if (first.isNull())
        return {};
    return first.scaled(kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

KestrelConfig::KestrelConfig(std::string programFolder) : m_programFolder(std::move(programFolder))
{
    // Adds the trailing "/" the path joins need; an empty folder stays empty, which makes every
    // path relative.
    if (!m_programFolder.empty() && m_programFolder.back() != '/')
        m_programFolder.push_back('/');
}

void KestrelConfig::InitPaths()
{
    const std::string configFolder = m_programFolder + "Config File/";
    m_configPath = configFolder + "Config/" + "Config.ini";
    m_encodePath = configFolder + "Config/" + "Encode.ini";
    m_skinFolder = configFolder + "Skin/";
    m_iconPath = m_skinFolder + "Logo.ico";
    m_helpPicturePath = m_skinFolder + "Help.bmp";
    m_logoPath = m_skinFolder + "Pagelogo.png";
    m_languageFolder = configFolder + "Lang/";
    std::string userFolder;
    // A result other than 1 leaves the user folder empty.
    if (Tool::GetLocalLowFolder(userFolder) == 1)
        m_userFolder = userFolder;
    else
        m_userFolder.clear();
}

void KestrelConfig::LoadConfig()
{
    // The paths come first, because the loading view is opened on m_configPath.
    InitPaths();
    // The file is read and parsed once for the whole load, however long it is.
    m_loadingView.emplace(m_configPath);

    m_windowTitle = ReadText("SETTING", "App_Name", kTitleChars);
    m_versionText = ReadText("SETTING", "Version");
    // The release text is the two values joined by two blanks; missing values leave only the
    // blanks.
    m_releaseText =
        ReadText("SETTING", "Release_Data") + QStringLiteral("  ") + ReadText("SETTING", "Release_Time");

    const QString language = ReadText("LANGUAGE_CFG", "Default");
    // A language name not found in the table falls back to index 0; names match without regard to
    // case, and the row's id is stored.
    m_languageIndex = 0;
    for (const LanguageEntry& row : LanguageTable()) {
        if (language.compare(QString::fromUtf16(row.displayName), Qt::CaseInsensitive) == 0) {
            m_languageIndex = row.id;
            break;
        }
    }

    LoadLanguageList();
    LoadCustomerId();

    m_showModel = ReadFlag("MODEL_CFG", "Show_Model");
    // Unlike ReadFlag, this compares the trimmed profile value, so " 1" also counts as on.
    m_modelMode = ReadAnsi("MODEL_CFG", "Modify_Mode") == "1";

    const int devInfo = Profile().ReadInt("DEVINFO_CFG", "Dev_Info", kDefaultDevInfo);
    // The forced columns are added to whatever the file holds (a Dev_Info of 0 gives 0x2007), and
    // the model column is cleared when Show_Model is off, whatever Dev_Info says.
    m_columnMask = static_cast<std::uint32_t>(devInfo) | kForcedColumns;
    if (!m_showModel)
        m_columnMask &= ~kModelColumn;

    LoadSearchConfig();

    m_showHelp = ReadFlag("HELP_CFG", "Show_Help");

    LoadPictures();
    // Dropping the view makes later reads parse the file again, so they see the values the writers
    // stored.
    m_loadingView.reset();
}

void KestrelConfig::LoadLanguageList()
{
    m_languages.clear();
    int position = 0;
    const platform::ProfileView profile = Profile();
    // The '|'-separated list is numbered from 0 in its order, and those numbers are the map's
    // keys.
    for (const std::string& item : SplitList(ReadAnsi("LANGUAGE_CFG", "Lang", kListChars))) {
        // The language table has this many rows; a longer list is a damaged file.
        if (position == kLanguageCount)
            break;
        QString key;
        // Each key goes to wide text and back to UTF-8 so that it can name its own key under
        // [LANGUAGE_CFG], where its display text is read.
        Tool::Utf8ToWide(key, item);
        std::string keyUtf8;
        Tool::WideToUtf8(key, keyUtf8);
        LanguageListEntry entry;
        entry.key = key;
        entry.displayText = QString::fromStdString(profile.ReadString("LANGUAGE_CFG", keyUtf8, "", kListChars));
        m_languages.emplace(position++, std::move(entry));
    }
}

void KestrelConfig::LoadSearchConfig()
{
    m_periods.clear();
    for (const std::string& item : SplitList(ReadAnsi("SEARCH_CFG", "Period_Time", kListChars))) {
        QString text;
        Tool::Utf8ToWide(text, item);
        int minutes = 0;
        // minutes starts at 0 and is kept in the list whatever the conversion returns.
        Tool::TextToInt(text, minutes, 10);
        m_periods.push_back(minutes);
    }
    m_periodicSearch = ReadFlag("SEARCH_CFG", "Periodic_Search");
    m_periodMinutes = 0;
    Tool::TextToInt(ReadText("SEARCH_CFG", "Sel_Time"), m_periodMinutes, 10);
    // Without a list of periods there is nothing to choose from, so the periodic search is off and
    // its period 0.
    if (m_periods.empty()) {
        m_periodicSearch = false;
        m_periodMinutes = 0;
    }
    // A periodic search needs a period: a timer of zero or fewer minutes would search without pause.
    if (m_periodicSearch && m_periodMinutes < 1)
        m_periodicSearch = false;
}

bool KestrelConfig::WriteLanguage(int index)
{
    // An index outside the table changes neither the stored index nor the file.
    if (index < 0 || index >= kLanguageCount)
        return false;
    m_languageIndex = index;
    std::string name;
    // The file keeps the row's display name, which LoadConfig matches back to the row.
    Tool::WideToUtf8(QString::fromUtf16(LanguageTable()[static_cast<std::size_t>(index)].displayName), name);
    return WriteChanged("LANGUAGE_CFG", "Default", name);
}

bool KestrelConfig::WriteColumnMask(std::uint32_t mask)
{
    // The forced columns are applied again at the next start, not written.
    m_columnMask = mask;
    // Written as a signed decimal, so a mask with bit 31 set reads back through ReadInt:
    // 0x80000000 is stored as "-2147483648".
    return WriteChanged("DEVINFO_CFG", "Dev_Info", std::to_string(static_cast<std::int32_t>(mask)));
}

bool KestrelConfig::WriteSearchParam(int periodic, int minutes)
{
    // The same rule as the main window's timer: on only when the low byte is 1.
    m_periodicSearch = (periodic & 0xFF) == 1;
    m_periodMinutes = minutes;
    // Both values are written before either result is tested, so a failed first write does not
    // stop the second.
    const bool periodicWritten = WriteChanged("SEARCH_CFG", "Periodic_Search", m_periodicSearch ? "1" : "0");
    const bool minutesWritten = WriteChanged("SEARCH_CFG", "Sel_Time", std::to_string(minutes));
    return periodicWritten && minutesWritten;
}

bool KestrelConfig::WriteChanged(const char* section, const char* key, const std::string& value) const
{
    // A key that is absent reads as this default, which no written value can equal.
    static const std::string kAbsent("\n");
    const std::string current =
        platform::ReadProfileString(m_configPath, section, key, kAbsent, value.size() + 2);
    // An unchanged value counts as written without touching the file.
    if (current == value)
        return true;
    return platform::WriteProfileString(m_configPath, section, key, value);
}

bool KestrelConfig::ReadDefaultPort(const char* key, int& port) const
{
    const std::string text = ReadAnsi("DEFAULT_CFG", key, kPortChars);
    // Only plain digits pass: "", " 80" and "-1" give false before any conversion and leave port
    // unchanged.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    QString wide;
    Tool::Utf8ToWide(wide, text);
    return Tool::TextToInt(wide, port, 10);
}

std::string KestrelConfig::ReadDefaultDevicePassword() const
{
    // The password field takes at most 96 bytes on the wire.
    return ReadAnsi("DEFAULT_CFG", "Password", 97);
}

bool KestrelConfig::ReadShowPasswordRule() const
{
    return ReadFlag("PASSWORD_RULE", "ShowPasswordRule");
}

std::string KestrelConfig::CustomerId() const
{
    // The text runs to the first NUL, which LoadCustomerId leaves at the latest in the buffer's
    // last byte.
    return std::string(m_customerId.data());
}

QString KestrelConfig::ReadText(const char* section, const char* key, std::size_t bufferChars) const
{
    return QString::fromStdString(Profile().ReadString(section, key, "", bufferChars));
}

std::string KestrelConfig::ReadAnsi(const char* section, const char* key, std::size_t bufferChars) const
{
    std::string ansi;
    Tool::WideToAnsi(ReadText(section, key, bufferChars), ansi);
    return ansi;
}

bool KestrelConfig::ReadFlag(const char* section, const char* key) const
{
    // A flag is on only when its value is exactly "1" as written: a blank before the 1 turns
    // it off, so the raw line is read rather than the trimmed profile value.
    for (const std::string& line : Profile().ReadSection(section)) {
        // Lines without '=' are skipped, and the first line whose trimmed key matches decides the
        // flag.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        if (!EqualsIgnoringAsciiCase(TrimBlanks(std::string_view(line).substr(0, equals)), key))
            continue;
        std::string_view value = std::string_view(line).substr(equals + 1);
        const auto last = value.find_last_not_of(" \t\r");
        // Only the end is trimmed, so "= 1" stays off while "1 " is on; a value wrapped in
        // matching quotes, such as "'1'", is unwrapped next and counts as on.
        value = last == std::string_view::npos ? std::string_view() : value.substr(0, last + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        std::string ansi;
        Tool::WideToAnsi(QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())), ansi);
        return ansi == "1";
    }
    return false;
}

platform::ProfileView KestrelConfig::Profile() const
{
    // While LoadConfig runs, a copy of its view; otherwise a new view that parses the file again.
    return m_loadingView ? *m_loadingView : platform::ProfileView(m_configPath);
}

std::list<std::string> KestrelConfig::SplitList(const std::string& ansi)
{
    std::list<std::string> items;
    std::size_t start = 0;
    // Each '|' ends an item: "a||b|" gives "a", "" and "b"; nothing follows the last '|', so no
    // empty item is added at the end, and an empty text gives no items.
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        if (ansi[i] == '|') {
            items.push_back(ansi.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < ansi.size())
        items.push_back(ansi.substr(start));
    return items;
}

void KestrelConfig::LoadCustomerId()
{
    std::string id = ReadAnsi("CUSTOMER_CFG", "Id", kCustomerIdChars);
    // A text that does not decrypt is used as read.
    Tool::DecryptText(id);
    // Zero-filled, then at most 1499 bytes are copied, so the last byte always stays NUL and a
    // longer id is cut short.
    m_customerId.fill('\0');
    std::memcpy(m_customerId.data(), id.data(), std::min(id.size(), kCustomerIdBufferSize - 1));
    // The search library is given the same buffer that CustomerId reads.
    SDK_SetCustomer(m_customerId.data());
}

void KestrelConfig::LoadPictures()
{
    m_windowIcon = LoadIcon(m_iconPath);

    QImageReader helpReader(QString::fromStdString(m_helpPicturePath));
    m_helpPicture = helpReader.read();
    // A help picture of another size is stretched to 640 x 528 without keeping its aspect; a
    // picture that did not load stays null.
    if (!m_helpPicture.isNull() && m_helpPicture.size() != kHelpPictureSize)
        m_helpPicture =
            m_helpPicture.scaled(kHelpPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // The logo is read as PNG and kept at its own size.
    QImageReader logoReader(QString::fromStdString(m_logoPath), "png");
    m_logoPicture = logoReader.read();
}
