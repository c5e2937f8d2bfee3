#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Profile (INI) files with the semantics of the Windows profile functions that the program
// relies on. Paths, section names, keys and values are UTF-8. Section and key names compare
// ignoring ASCII case. A missing file, section or key gives the caller's default. A file may be
// UTF-8 (with or without a byte order mark) or UTF-16LE with its byte order mark, and a write
// keeps its encoding; a line ends at LF, CR LF, a lone CR, or CR CR LF (line ends converted twice).
namespace platform {

// One reading of a profile file, opened once, for a caller that reads many of its values: the
// free Read functions below open the file at each call. The readings follow those functions
// exactly. Copies share the reading, and so may threads. The file is mapped and its sections
// found as they are asked for, so a long file costs little more than the part of it read. A
// view keeps its reading while the file is replaced (as WriteProfileString does); a file
// rewritten in place under a view is opened again at the next read, its old pages being gone.
class ProfileView
{
public:
    explicit ProfileView(const std::string& file);

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                           std::size_t bufferChars = 4096) const;
    int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;
    std::vector<std::string> ReadSection(std::string_view section, std::size_t maxChars = 1048576) const;

private:
    struct Parsed;
    std::optional<std::string> FindValue(std::string_view section, std::string_view key) const;

    // Null when the file is missing or cannot be read.
    std::shared_ptr<Parsed> m_parsed;
};

// Value of [section] key, or defaultValue when absent. Blanks around the value are trimmed
// and one pair of matching surrounding quotes is removed, as the profile functions do.
// The result holds at most bufferChars - 1 characters (code points), like a buffer of
// bufferChars characters with its terminator; bufferChars 0 gives an empty text.
std::string ReadProfileString(const std::string& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t bufferChars = 4096);

// Integer value of [section] key: leading decimal digits after an optional sign, like the
// profile function; defaultValue when the key is absent; 0 when the value has no digits;
// numbers beyond the int range are clamped to it.
int ReadProfileInt(const std::string& file, std::string_view section, std::string_view key, int defaultValue);

// The raw lines of [section] in file order: nothing trimmed (a blank before "=" belongs to the
// key), lines without "=" included for the caller to judge, comment lines (";") and blank lines
// left out. Counts like a buffer of maxChars UTF-16 code units that holds each line with its
// terminator plus a final one; the first line that does not fit whole ends the list.
std::vector<std::string> ReadProfileSection(const std::string& file, std::string_view section,
                                            std::size_t maxChars = 1048576);

// Writes [section] key=value: creates the file, the section or the key as needed, replaces
// an existing value and keeps every other line of the file as it was (a new key goes after the
// section's last non-blank line; new lines use the file's line ending). The new content is
// written to a temporary file beside it and renamed over the old one, so a failed write
// never loses the file; its permissions are kept and a link is written through. Returns false,
// leaving the file alone, when it cannot be written: a read-only file (no write permission bit,
// even for a privileged user), a folder that refuses the temporary file, or a section, key or
// value that would write other lines (a line break, a key holding "=", a section holding "]",
// an empty section or key).
bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value);

} // namespace platform
