#pragma once

#include <QString>
#include <cstdint>
#include <string>

class QLineEdit;
class QTreeWidget;

// The program's utility operations: text conversions between the windows' UTF-16 texts and the
// narrow texts of devices and libraries, edit-box limits applied while the user types,
// character checks, login error texts, folders, text encryption and the QR picture.
// It holds no state, so every operation is static and reentrant.
// "Narrow" texts are byte strings; "ANSI" is the platform's ANSI code page (platform/CodePage.h).
class Tool final
{
public:
    // Conversions
    static bool WideToAnsi(const QString& text, std::string& out);
    static bool WideToUtf8(const QString& text, std::string& out);
    enum class CodePage
    {
        Ansi,
        Utf8
    };
    static bool WideToMultiByte(const QString& text, std::string& out, CodePage codePage);
    static bool Utf8ToWide(QString& out, const std::string& text); // undecodable text -> empty
    static bool WideToAnsiLarge(const QString& text, std::string& out);
    static std::uint32_t IpToHostOrder(const QString& dottedIp); // not an address -> 0xFFFFFFFF
    static bool TextToInt(const QString& text, int& out, int base);
    static bool TextToInt64(const QString& text, std::int64_t& out, int base);
    static bool ReplaceAll(std::string& text, const std::string& what, const std::string& by);

    // Edit operations, called from the edit's textChanged / textEdited notification.
    // Path edits: no trailing blanks, and at most the system's path length (PATH_MAX - 1) in UTF-8.
    static void LimitEditUtf8Length(QLineEdit* edit);
    static void LimitEditAnsiLength(QLineEdit* edit);
    // A number written into an emptied edit is left selected, so that the next digit replaces it.
    static void ClampEditNumber(QLineEdit* edit, std::uint64_t minimum, std::uint64_t maximum);

    // Tree operation: checked children of the tree's first top-level item.
    static bool CountCheckedTreeItems(const QTreeWidget* tree, int& count);

    // Validators: on the first refused byte the text becomes that byte alone and false is returned.
    static bool CheckPasswordChars(std::string& text);
    static bool CheckNameChars(std::string& text);

    // Login texts: always 1.
    static int GetLoginErrorText(QString& text, int errorNumber);

    // Folders (narrow paths, "/" separated; folder paths end with "/").
    static int GetLocalLowFolder(std::string& out);
    static bool FolderExists(const std::string& path);
    static void CreateDirectoryChain(const std::string& path);

    // Language loading (language table and translator).
    static void LoadLanguage(int index, const QString& baseFolder);

    // Text encryption over the Lockbox library.
    static int EncryptText(std::string& text);
    static int DecryptText(std::string& text);

    // QR picture of a text in the given folder.
    static bool MakeQrBitmap(const std::string& text, std::string& outPath, std::string folder);
    static std::string MakeQrTempPath(const std::string& folder);
};
