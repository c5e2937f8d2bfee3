#pragma once

#include "ProfileFile.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>

// One language offered by the settings page: its display text and its key in [LANGUAGE_CFG] Lang.
struct LanguageListEntry
{
    QString displayText;
    QString key;
};

// The program's settings in "Config File/Config/Config.ini" under the program folder, the
// folder tree around it, and the writers that keep changed values in the file.
// The main window owns one and calls LoadConfig once, before any page exists.
class KestrelConfig final
{
public:
    static constexpr std::uint32_t kDefaultColumnMask = 0x23FF;
    // Columns NO, IP, MAC and login state can never be hidden.
    static constexpr std::uint32_t kForcedColumns = 0x2007;
    static constexpr std::uint32_t kModelColumn = 1u << 8;
    static constexpr std::size_t kCustomerIdBufferSize = 1500;

    // programFolder: the folder of the running program, ending with "/".
    explicit KestrelConfig(std::string programFolder);

    void InitPaths();
    void LoadConfig();
    void LoadLanguageList();
    void LoadSearchConfig();

    // Writers: each replaces one value of the file and keeps the rest of it. A value the file
    // holds already is not written again, so the file is touched only by a change. False when
    // the file could not be written (it is left as it was).
    // [LANGUAGE_CFG] Default = display name of the language row; an index outside the table writes nothing.
    bool WriteLanguage(int index);
    // [DEVINFO_CFG] Dev_Info = the mask exactly as received.
    bool WriteColumnMask(std::uint32_t mask);
    // [SEARCH_CFG] Periodic_Search "1"/"0" (low byte of periodic) and Sel_Time "%d".
    bool WriteSearchParam(int periodic, int minutes);

    // Values read afresh at each call by their users (ports panel, batch-operation page).
    // A missing or non-numeric port gives false and leaves port unchanged.
    bool ReadDefaultPort(const char* key, int& port) const;
    bool ReadShowPasswordRule() const;
    // [DEFAULT_CFG] Password: the device password the device list offers before the user types
    // one (the devices' factory password); empty when the file names none. It is a setting,
    // not a built-in, so an installer can change it for a site.
    std::string ReadDefaultDevicePassword() const;

    // Paths ("/" separated; folders end with "/").
    const std::string& ProgramFolder() const { return m_programFolder; }
    const std::string& ConfigPath() const { return m_configPath; }
    const std::string& EncodePath() const { return m_encodePath; }
    const std::string& SkinFolder() const { return m_skinFolder; }
    const std::string& IconPath() const { return m_iconPath; }
    const std::string& HelpPicturePath() const { return m_helpPicturePath; }
    const std::string& LogoPath() const { return m_logoPath; }
    const std::string& LanguageFolder() const { return m_languageFolder; }
    // The per-user folder for temporary pictures; empty when the platform gives none.
    const std::string& UserFolder() const { return m_userFolder; }

    const QString& WindowTitle() const { return m_windowTitle; }
    const QString& VersionText() const { return m_versionText; }
    const QString& ReleaseText() const { return m_releaseText; }
    int LanguageIndex() const { return m_languageIndex; }
    void SetLanguageIndex(int index) { m_languageIndex = index; }
    const std::map<int, LanguageListEntry>& Languages() const { return m_languages; }
    // The customer id as handed to the search library, at most 1499 bytes.
    std::string CustomerId() const;
    bool ShowModel() const { return m_showModel; }
    bool ModelMode() const { return m_modelMode; }
    std::uint32_t ColumnMask() const { return m_columnMask; }
    bool ShowHelp() const { return m_showHelp; }
    const std::list<int>& Periods() const { return m_periods; }
    bool PeriodicSearch() const { return m_periodicSearch; }
    int PeriodMinutes() const { return m_periodMinutes; }

    // 32 x 32; null when the file did not load.
    const QImage& WindowIcon() const { return m_windowIcon; }
    const QImage& HelpPicture() const { return m_helpPicture; }
    const QImage& LogoPicture() const { return m_logoPicture; }

private:
    QString ReadText(const char* section, const char* key, std::size_t bufferChars = 4096) const;
    std::string ReadAnsi(const char* section, const char* key, std::size_t bufferChars = 4096) const;
    // The file as LoadConfig read it while it runs; afterwards a fresh reading.
    platform::ProfileView Profile() const;
    // Writes [section] key = value unless the file holds that value already.
    bool WriteChanged(const char* section, const char* key, const std::string& value) const;
    bool ReadFlag(const char* section, const char* key) const;
    static std::list<std::string> SplitList(const std::string& ansi);
    void LoadCustomerId();
    void LoadPictures();

    std::string m_programFolder;
    std::string m_configPath;
    // Set while LoadConfig runs, so that it parses the file once.
    std::optional<platform::ProfileView> m_loadingView;
    std::string m_encodePath;
    std::string m_skinFolder;
    std::string m_iconPath;
    std::string m_helpPicturePath;
    std::string m_logoPath;
    std::string m_languageFolder;
    std::string m_userFolder;

    QString m_windowTitle;
    QString m_versionText;
    QString m_releaseText;
    int m_languageIndex = 0;
    std::map<int, LanguageListEntry> m_languages;
    std::array<char, kCustomerIdBufferSize> m_customerId{};
    bool m_showModel = false;
    bool m_modelMode = false;
    std::uint32_t m_columnMask = kDefaultColumnMask;
    bool m_showHelp = false;
    std::list<int> m_periods;
    bool m_periodicSearch = false;
    int m_periodMinutes = 0;

    QImage m_windowIcon;
    QImage m_helpPicture;
    QImage m_logoPicture;
};
