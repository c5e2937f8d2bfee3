/*
 * Splits a range of profile text into lines by keeping the positions of the next LF and the next
 * CR and taking the nearer one as the line end.
 */
#include "ProfileLines.h"

#include "ProfileSyntax.h"

#include <algorithm>
#include <cstring>

namespace platform {

ProfileLines::ProfileLines(std::string_view text, std::size_t from, std::size_t to)
    : m_text(text), m_pos(from), m_to(std::min(to, text.size())), m_nextLf(Find('\n', from)),
      m_nextCr(Find('\r', from))
{}

bool ProfileLines::Next(ProfileLine& line)
{
    if (m_pos >= m_to) {
        return false;
    }
    // A kept position is searched again only once the walk has passed it: in CR LF text, CR at 4
    // and LF at 5 give line end 4 and next 6, after which both are refreshed.
    if (m_nextLf < m_pos) {
        m_nextLf = Find('\n', m_pos);
    }
    if (m_nextCr < m_pos) {
        m_nextCr = Find('\r', m_pos);
    }
    const std::size_t end = std::min(m_nextLf, m_nextCr);
    // A last line without a line end ends the range.
    line = {m_pos, end, end < m_to ? end + profile_syntax::LineEndLength(m_text, end) : m_to};
    m_pos = line.next;
    return true;
}

std::size_t ProfileLines::Find(char c, std::size_t from) const
{
    if (from >= m_to) {
        return m_to;
    }
    const void* found = std::memchr(m_text.data() + from, c, m_to - from);
    return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - m_text.data())
                            : m_to;
}

} // namespace platform
