#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// One line of a profile text, as byte offsets into it.
struct ProfileLine
{
    std::size_t start; // first byte of the line
    std::size_t end;   // end of its text, before its line end
    std::size_t next;  // first byte of the following line
};

// The lines of text[from, to) in order, where from and to are line starts (or the end of the
// text). The next LF and the next CR are each found with memchr, only within the range, and kept
// until the walk passes them: linear whichever line end the file uses, and a section of a few lines
// costs no search through the rest of a long file.
class ProfileLines
{
public:
    ProfileLines(std::string_view text, std::size_t from, std::size_t to);

    // The next line into line; false after the last one.
    bool Next(ProfileLine& line);

private:
    // The first c at or after from within the range, or the range's end.
    std::size_t Find(char c, std::size_t from) const;

    std::string_view m_text;
    std::size_t m_pos;
    std::size_t m_to;
    std::size_t m_nextLf;
    std::size_t m_nextCr;
};

} // namespace platform
