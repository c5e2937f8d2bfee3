#pragma once

#include "FileContent.h"
#include "ProfileIndex.h"

#include <string>
#include <string_view>

namespace platform {

// A profile file opened once: its text as UTF-8 and the index of its sections. A UTF-8 (or ANSI)
// file's text is its content as it is; a UTF-16LE file with its byte order mark is decoded once
// into a text of its own.
class ProfileText
{
public:
    ProfileText(const std::string& path, FileContent::Access access);
    ProfileText(const ProfileText&) = delete;
    ProfileText& operator=(const ProfileText&) = delete;

    // The bytes of a file that holds text (UTF-8) in the encoding asked for.
    static std::string Encode(const std::string& text, bool utf16);

    FileContent::Status status() const { return m_file.status(); }
    // Whether the file is UTF-16LE, which a write must keep.
    bool utf16() const { return m_utf16; }
    std::string_view text() const { return m_index.text(); }
    ProfileIndex& index() { return m_index; }

    // Whether the text is the mapped file and the file has been rewritten in place since: it is
    // then no longer the text that was indexed, and may be shorter than the index says. A decoded
    // text is a copy, which stays as it was read.
    bool Stale() const { return !m_utf16 && m_file.ChangedInPlace(); }

private:
    FileContent m_file;
    bool m_utf16 = false;
    std::string m_decoded;
    ProfileIndex m_index;
};

} // namespace platform
