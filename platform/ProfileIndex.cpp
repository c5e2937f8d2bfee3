/*
 * Finds section headers and entry lines in a profile text as they are asked for. FindSection asks
 * ScanToNextHeader for one more header at a time, and each scan resumes at m_scanned and appends
 * to m_headers. A section runs from its header's body to the next header's start. FindKey walks
 * only that range with ProfileLines, and Newline picks the line end a writer uses.
 */
#include "ProfileIndex.h"

#include "ProfileSyntax.h"

#include <algorithm>
#include <cstring>

namespace platform {

using namespace profile_syntax;

namespace {

constexpr std::string_view kUtf8Mark("\xEF\xBB\xBF");

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

ProfileIndex::ProfileIndex(std::string_view text)
    : m_text(text), m_scanned(text.substr(0, kUtf8Mark.size()) == kUtf8Mark ? kUtf8Mark.size() : 0)
{}

std::optional<ProfileIndex::Section> ProfileIndex::FindSection(std::string_view name)
{
    const std::string_view wanted = Trim(name);
    std::size_t found = 0;
    // Headers already found are compared first, and the text is scanned further only when they run
    // out, so of two sections with the same name the first wins.
    for (;; ++found) {
        if (found == m_headers.size() && !ScanToNextHeader()) {
            return std::nullopt;
        }
        if (EqualsIgnoringCase(m_headers[found].name, wanted)) {
            break;
        }
    }
    // The section ends at the next header, which may still have to be found.
    if (found + 1 == m_headers.size()) {
        ScanToNextHeader();
    }
    const std::size_t end = found + 1 < m_headers.size() ? m_headers[found + 1].start : m_text.size();
    return Section{m_headers[found].start, m_headers[found].body, end};
}

std::optional<ProfileLine> ProfileIndex::FindKey(const Section& section, std::string_view key) const
{
    ProfileLines lines(m_text, section.body, section.end);
    for (ProfileLine line{}; lines.Next(line);) {
        const std::string_view text = m_text.substr(line.start, line.end - line.start);
        if (KindOf(text) == LineKind::Entry && HasKey(text, key)) {
            return line;
        }
    }
    return std::nullopt;
}

std::string ProfileIndex::Newline() const
{
    // For example, "a\r\r\nb" gives end 1 and a three-byte ending, which is written as CR LF. When
    // neither character occurs, end stays npos and LF is used.
    const std::size_t end = std::min(m_text.find('\n'), m_text.find('\r'));
    if (end == std::string_view::npos) {
        return "\n";
    }
    const std::string_view ending = m_text.substr(end, LineEndLength(m_text, end));
    return ending == "\r\r\n" ? std::string("\r\n") : std::string(ending);
}

bool ProfileIndex::ScanToNextHeader()
{
    // A header is a line whose first non-blank character is "[": each "[" is found with memchr
    // and taken when only blanks stand between it and the start of its line.
    const char* data = m_text.data();
    const std::size_t size = m_text.size();
    const std::size_t from = m_scanned;
    for (std::size_t pos = from; pos < size;) {
        const void* found = std::memchr(data + pos, '[', size - pos);
        if (found == nullptr) {
            break;
        }
        const std::size_t bracket = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        std::size_t start = bracket;
        // Walking back stops at from, which is a line start, so no blanks are taken from a line
        // already scanned. In "k=[x]" the "[" follows "=", so it is not a header.
        while (start > from && IsBlank(data[start - 1])) {
            --start;
        }
        if (start == from || IsLineEnd(data[start - 1])) {
            std::size_t end = bracket;
            while (end < size && !IsLineEnd(data[end])) {
                ++end;
            }
            const std::size_t body = end + LineEndLength(m_text, end);
            m_headers.push_back({start, body, SectionName(m_text.substr(start, end - start))});
            m_scanned = body;
            return true;
        }
        pos = bracket + 1;
    }
    m_scanned = size;
    return false;
}

} // namespace platform
