/*
 * Opens a profile file once and gives it a UTF-8 text to index. A file that starts with FF FE is
 * decoded into m_decoded; any other file is indexed as its raw bytes. Encode turns text back into
 * the bytes of either form.
 */
#include "ProfileText.h"

#include "CodePage.h"

namespace platform {
namespace {

constexpr std::string_view kUtf16LeMark("\xFF\xFE", 2);

// The text of a UTF-16LE file behind its byte order mark, as UTF-8.
std::string DecodeUtf16Le(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Units are read low byte first after the mark, and an odd trailing byte is dropped.
    for (std::size_t i = kUtf16LeMark.size(); i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return Utf16ToUtf8(units);
}

} // namespace

// Members start in declaration order, so m_decoded holds the decoded text before m_index is built
// over it.
ProfileText::ProfileText(const std::string& path, FileContent::Access access)
    : m_file(path, access), m_utf16(m_file.bytes().substr(0, kUtf16LeMark.size()) == kUtf16LeMark),
      m_decoded(m_utf16 ? DecodeUtf16Le(m_file.bytes()) : std::string()),
      m_index(m_utf16 ? std::string_view(m_decoded) : m_file.bytes())
{}

std::string ProfileText::Encode(const std::string& text, bool utf16)
{
    if (!utf16) {
        return text;
    }
    const std::u16string units = Utf8ToUtf16(text);
    std::string bytes(kUtf16LeMark);
    bytes.reserve(kUtf16LeMark.size() + units.size() * 2);
    for (const char16_t unit : units) {
        // Low byte first: U+0041 becomes 41 00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

} // namespace platform
