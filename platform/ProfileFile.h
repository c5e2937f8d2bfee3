#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Profile (INI) files with the semantics of the Windows profile functions that the program
// relies on. Paths, section names, keys and values are UTF-8. Section and key names compare
// ignoring ASCII case. A missing file, section or key gives the caller's default.
namespace platform {

// Value of [section] key, or defaultValue when absent. Blanks around the value are trimmed
// and one pair of matching surrounding quotes is removed, as the profile functions do.
// The result holds at most bufferChars - 1 characters (code points), like a buffer of
// bufferChars characters with its terminator; bufferChars 0 gives an empty text.
std::string ReadProfileString(const std::string& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t bufferChars = 4096);

// Integer value of [section] key: leading decimal digits after an optional sign, like the
// profile function; defaultValue when the key is absent; 0 when the value has no digits.
int ReadProfileInt(const std::string& file, std::string_view section, std::string_view key, int defaultValue);

// The raw "key=value" lines of [section] in file order: nothing trimmed (a blank before "="
// belongs to the key), comment lines (";") and blank lines left out. Stops after
// maxChars characters of section data (counting one terminator per line), like a buffer.
std::vector<std::string> ReadProfileSection(const std::string& file, std::string_view section,
                                            std::size_t maxChars = 1048576);

// Writes [section] key=value: creates the file, the section or the key as needed, replaces
// an existing value and keeps every other line of the file as it was. The new content is
// written to a temporary file beside it and renamed over the old one, so a failed write
// never loses the file. Returns false when the file cannot be written.
bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value);

} // namespace platform
