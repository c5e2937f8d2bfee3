#include "Tool.h"

#include "CodePage.h"
#include "Folders.h"
#include "Language.h"
#include "Lockbox.h"
#include "QrBitmapWriter.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::u16string_view View(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString FromUtf16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Rewrites the edit's text with the caret at the end, as every edit operation does.
void RewriteEdit(QLineEdit* edit, const QString& text)
{
    // Only a changed text is set, so that a handler rewriting on every change comes to rest.
    if (edit->text() != text) {
        edit->setText(text);
    }
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

// Length of text without its last character; a surrogate pair is one character.
qsizetype WithoutLastCharacter(const QString& text)
{
    qsizetype cut = text.size() - 1;
    if (cut > 0 && text.at(cut).isLowSurrogate() && text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return cut;
}

// The longest prefix of text ending on a character boundary whose UTF-8 form fits maxBytes.
qsizetype Utf8PrefixLength(const QString& text, std::size_t maxBytes)
{
    std::size_t bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t unit = text.at(i).unicode();
        qsizetype units = 1;
        std::size_t size = 0;
        if (unit < 0x80) {
            size = 1;
        } else if (unit < 0x800) {
            size = 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            size = 4;
            units = 2;
        } else {
            size = 3; // unpaired surrogates are written as U+FFFD, three bytes
        }
        if (bytes + size > maxBytes) {
            break;
        }
        bytes += size;
        i += units;
    }
    return i;
}

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// ---- Conversions

bool Tool::WideToAnsi(const QString& text, std::string& out)
{
    out = platform::Utf16ToAnsi(View(text));
    return true;
}

bool Tool::WideToUtf8(const QString& text, std::string& out)
{
    out = platform::Utf16ToUtf8(View(text));
    return true;
}

bool Tool::WideToMultiByte(const QString& text, std::string& out, CodePage codePage)
{
    return codePage == CodePage::Utf8 ? WideToUtf8(text, out) : WideToAnsi(text, out);
}

bool Tool::Utf8ToWide(QString& out, const std::string& text)
{
    std::u16string decoded;
    if (!platform::Utf8ToUtf16Strict(text, decoded)) {
        decoded.clear();
    }
    out = FromUtf16(decoded);
    return true;
}

bool Tool::WideToAnsiLarge(const QString& text, std::string& out)
{
    constexpr qsizetype kMaxChars = 32009;
    constexpr std::size_t kMaxBytes = 64019;
    qsizetype length = std::min(text.size(), kMaxChars);
    // A surrogate pair is never split at the cut.
    if (length < text.size() && length > 0 && text.at(length - 1).isHighSurrogate()) {
        --length;
    }
    const QString head = text.left(length);
    // Whole characters only, where the ANSI form would overrun its buffer.
    out = platform::Utf16ToAnsi(View(head.left(Utf8PrefixLength(head, kMaxBytes))));
    return true;
}

std::uint32_t Tool::IpToHostOrder(const QString& dottedIp)
{
    std::string ansi;
    WideToAnsi(dottedIp, ansi);
    // A zero inside the text would end it early for the parser; such text is no address.
    if (ansi.find('\0') != std::string::npos) {
        return 0xFFFFFFFFu;
    }
    return ntohl(inet_addr(ansi.c_str()));
}

bool Tool::TextToInt(const QString& text, int& out, int base)
{
    std::string utf8;
    WideToUtf8(text, utf8);
    errno = 0;
    // Read wide and clamp to 32 bits, as the 32-bit conversion saturates on overflow.
    const long long value = std::strtoll(utf8.c_str(), nullptr, base);
    if (value > INT_MAX) {
        out = INT_MAX;
    } else if (value < INT_MIN) {
        out = INT_MIN;
    } else {
        out = static_cast<int>(value);
    }
    return true;
}

bool Tool::TextToInt64(const QString& text, std::int64_t& out, int base)
{
    int value = 0;
    TextToInt(text, value, base);
    out = value;
    return true;
}

bool Tool::ReplaceAll(std::string& text, const std::string& what, const std::string& by)
{
    // An empty pattern would match everywhere and never end.
    if (what.empty()) {
        return false;
    }
    std::size_t pos = 0;
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), by);
        pos += by.size();
    }
    return true;
}

// ---- Edit operations

void Tool::LimitEditUtf8Length(QLineEdit* edit)
{
    // The system's longest path; PATH_MAX counts the terminating zero.
    constexpr std::size_t kMaxBytes = PATH_MAX - 1;
    QString text = edit->text();
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    const bool trimmed = end != text.size();
    text.truncate(end);
    std::string utf8;
    WideToUtf8(text, utf8);
    if (utf8.size() > kMaxBytes) {
        text.truncate(Utf8PrefixLength(text, kMaxBytes));
        RewriteEdit(edit, text);
    } else if (trimmed) {
        RewriteEdit(edit, text);
    }
}

void Tool::LimitEditAnsiLength(QLineEdit* edit)
{
    // The ANSI form with its terminator must fit 20 bytes.
    constexpr std::size_t kMaxBytesWithTerminator = 20;
    QString text = edit->text();
    std::string ansi;
    bool changed = false;
    // One character at a time until it fits, which is where repeated change notifications
    // would end too, whichever notification the caller listens to.
    while (!text.isEmpty()) {
        WideToAnsi(text, ansi);
        if (ansi.size() + 1 <= kMaxBytesWithTerminator) {
            break;
        }
        text.truncate(WithoutLastCharacter(text));
        changed = true;
    }
    if (changed) {
        RewriteEdit(edit, text);
    }
}

void Tool::ClampEditNumber(QLineEdit* edit, std::uint64_t minimum, std::uint64_t maximum)
{
    const QString text = edit->text();
    std::int64_t number = 0;
    TextToInt64(text, number, 10);
    // Unsigned on purpose: a negative number compares as a very large one.
    const auto value = static_cast<std::uint64_t>(number);
    // "%d" of the low 32 bits, as the edit shows numbers. What is written into an emptied edit
    // stays selected (the caret at its end), so that the number the user goes on to type
    // replaces it.
    const auto write = [edit, emptied = text.isEmpty()](std::uint64_t v) {
        RewriteEdit(edit, QString::number(static_cast<std::int32_t>(static_cast<std::uint32_t>(v))));
        if (emptied)
            edit->setSelection(0, static_cast<int>(edit->text().size()));
    };
    if (value < minimum) {
        write(minimum);
        return;
    }
    if (value > maximum) {
        write(maximum);
        return;
    }
    if (text.isEmpty() || (text.size() >= 2 && text.at(0) == QLatin1Char('0'))) {
        write(value);
        return;
    }
    if (!IsAsciiDigit(text.back())) {
        write(value);
        return;
    }
    if (!IsAsciiDigit(edit->text().front())) {
        write(value);
    }
}

// ---- Tree operation

bool Tool::CountCheckedTreeItems(const QTreeWidget* tree, int& count)
{
    count = 0;
    const QTreeWidgetItem* root = tree != nullptr ? tree->topLevelItem(0) : nullptr;
    if (root == nullptr) {
        return false;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->checkState(0) == Qt::Checked) {
            ++count;
        }
    }
    return count > 0;
}

// ---- Validators

bool Tool::CheckPasswordChars(std::string& text)
{
    const auto allowed = [](unsigned char c) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            return true;
        }
        return c == 0x21 || (c >= 0x23 && c <= 0x26) || (c >= 0x2A && c <= 0x2F) ||
               (c >= 0x3A && c <= 0x40) || c == 0x5E || c == 0x5F || c == 0x7C;
    };
    for (const char c : text) {
        if (!allowed(static_cast<unsigned char>(c))) {
            text.assign(1, c);
            return false;
        }
    }
    return true;
}

bool Tool::CheckNameChars(std::string& text)
{
    const auto refused = [](unsigned char c) {
        return c <= 0x1F || c == 0x22 || c == 0x27 || c == 0x3F || c == 0x5C || c >= 0x7F;
    };
    for (const char c : text) {
        if (refused(static_cast<unsigned char>(c))) {
            text.assign(1, c);
            return false;
        }
    }
    return true;
}

// ---- Login texts

int Tool::GetLoginErrorText(QString& text, int errorNumber)
{
    // Indexed by the login library's error code plus one; nullptr keeps the caller's text.
    static const char* const kKeys[] = {
        "info.login_password_err",   // 0
        nullptr,                     // 1
        "info.login_password_err",   // 2
        "info.login_user_no_exist",  // 3
        "info.login_timeout",        // 4
        "info.login_repeat",         // 5
        "info.login_user_lock",      // 6
        "info.login_user_blacklist", // 7
        "info.login_sys_busy",       // 8
        nullptr,                     // 9
        "info.login_con_host",       // 10
        nullptr,                     // 11
        "K0008_OtherErrors",         // 12
        "info.Connection_limit",     // 13
    };
    constexpr int kCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
    if (errorNumber >= 0 && errorNumber < kCount && kKeys[errorNumber] != nullptr) {
        text = CLanguage::Text(kKeys[errorNumber]);
    }
    return 1;
}

// ---- Folders

int Tool::GetLocalLowFolder(std::string& out)
{
    std::string folder = platform::LocalAppDataFolder();
    if (folder.empty() || folder.find('/') == std::string::npos) {
        return -1;
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    out = folder;
    std::string lowFolder = folder;
    ReplaceAll(lowFolder, "Local", "LocalLow");
    if (FolderExists(lowFolder)) {
        out = lowFolder;
    }
    out += "Lanzetta/";
    return 1;
}

bool Tool::FolderExists(const std::string& path)
{
    return platform::FolderExists(path);
}

void Tool::CreateDirectoryChain(const std::string& path)
{
    constexpr std::size_t kMaxPath = 1023;
    const std::string chain = path.substr(0, kMaxPath);
    for (std::size_t slash = chain.find('/'); slash != std::string::npos;
         slash = chain.find('/', slash + 1)) {
        if (slash > 0) {
            platform::CreateFolder(chain.substr(0, slash + 1));
        }
    }
}

// ---- Text encryption

int Tool::EncryptText(std::string& text)
{
    if (text.empty()) {
        return 255;
    }
    std::string utf8 = platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
    const std::size_t zero = utf8.find('\0');
    if (zero != std::string::npos) {
        utf8.resize(zero);
    }
    std::string cipher;
    for (std::size_t offset = 0; offset < utf8.size(); offset += 16) {
        char block[17] = {};
        std::memcpy(block, utf8.data() + offset, std::min<std::size_t>(16, utf8.size() - offset));
        char digits[33] = {};
        EncryptString(block, digits);
        cipher.append(digits, 32);
    }
    text = std::move(cipher);
    return 1;
}

int Tool::DecryptText(std::string& text)
{
    if (text.empty()) {
        return -1;
    }
    const std::u16string wide = platform::Utf8ToUtf16(text);
    if (wide.size() % 32 != 0) {
        return -1;
    }
    // Each block's bytes up to its first zero byte, joined before decoding, so that a
    // character split between two blocks comes back whole.
    std::string plainBytes;
    for (std::size_t offset = 0; offset < wide.size(); offset += 32) {
        const std::string digits = platform::Utf16ToUtf8(std::u16string_view(wide).substr(offset, 32));
        char block[17] = {};
        DecryptString(digits.c_str(), block);
        plainBytes.append(block, std::strlen(block));
    }
    const std::u16string plain = platform::AnsiToUtf16(plainBytes);
    if (plain.size() % 5 != 0) {
        return -1;
    }
    text = platform::Utf16ToUtf8(plain);
    return 1;
}

// ---- QR picture

std::string Tool::MakeQrTempPath(const std::string& folder)
{
    return folder + "/QR_temp1.bmp";
}

bool Tool::MakeQrBitmap(const std::string& text, std::string& outPath, std::string folder)
{
    // The writer works on bounded buffers; a longer text or path is refused rather than cut, and
    // the caller then finds whatever file stands under the name, as after any other failure.
    char textBuffer[128] = {};
    char pathBuffer[256] = {};
    const std::string path = MakeQrTempPath(folder);
    if (text.size() < sizeof textBuffer && path.size() < sizeof pathBuffer) {
        std::memcpy(textBuffer, text.data(), text.size());
        std::memcpy(pathBuffer, path.data(), path.size());
        QrPictureRequest request{4, 33, 33};
        int width = request.width;
        int height = request.height;
        WriteQrBitmap(textBuffer, pathBuffer, &request, &width, &height);
    }
    outPath = path;
    return true;
}
