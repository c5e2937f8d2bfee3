#pragma once

#include "ProfileLines.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the sections of a profile text are, found as they are asked for: a lookup scans the text
// only until it meets the section it wants (and the header after it, where that section ends),
// and the headers it passed are remembered, so that the next lookup starts where this one
// stopped. Only a section the text does not have makes a scan to its end; once it has been made,
// every lookup is answered from the headers found. The text must outlive the index; a UTF-8 byte
// order mark at its start is not part of its first line. Not safe to share between threads
// without a lock: a lookup extends the index.
class ProfileIndex
{
public:
    explicit ProfileIndex(std::string_view text);

    // The lines of one section: its header line, and the lines from the one after the header to
    // the next header (or the end of the text).
    struct Section
    {
        std::size_t header;
        std::size_t body;
        std::size_t end;
    };

    std::string_view text() const { return m_text; }

    // The first section of that name (blanks around it and ASCII case ignored); nullopt when
    // the text has none.
    std::optional<Section> FindSection(std::string_view name);

    // The first entry line of the section whose key matches (blanks and case ignored).
    std::optional<ProfileLine> FindKey(const Section& section, std::string_view key) const;

    // The line end new lines get: the text's first (a doubled CR CR LF is written as CR LF), or LF.
    std::string Newline() const;

    // How many section headers have been found so far, and whether the whole text has been
    // scanned: what a lookup cost, for the tests.
    std::size_t headersFound() const { return m_headers.size(); }
    bool complete() const { return m_scanned >= m_text.size(); }

private:
    struct Header
    {
        std::size_t start; // first byte of the header line
        std::size_t body;  // first byte of the line after it
        std::string_view name;
    };

    // Finds the next header after those already found and adds it; false at the end of the text.
    bool ScanToNextHeader();

    std::string_view m_text;
    std::vector<Header> m_headers;
    // A line start: every header line that starts before it is in m_headers.
    std::size_t m_scanned;
};

} // namespace platform
