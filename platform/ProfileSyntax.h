#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// How the profile functions read one line of a profile file. A line's text never holds its line
// end; blanks are spaces and tabs, and names compare ignoring ASCII case.
namespace platform::profile_syntax {

enum class LineKind
{
    Blank,
    Comment,
    Section,
    Entry
};

bool IsBlank(char c);
std::string_view Trim(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The length of the line end at pos: LF, CR LF, CR CR LF (a CR LF file whose line ends were
// converted once more) or a lone CR; 0 at the end of the text.
std::size_t LineEndLength(std::string_view text, std::size_t pos);

// Blank, a comment (";"), a section header ("[" first) or anything else, an entry.
LineKind KindOf(std::string_view line);

// The name of a section header line: between "[" and the first "]" (or the end), trimmed.
std::string_view SectionName(std::string_view header);

// Whether an entry line is "key=..." for this key (both trimmed, case ignored).
bool HasKey(std::string_view entry, std::string_view key);

// The value of a "key=value" line: blanks trimmed and one pair of matching surrounding quotes
// removed.
std::string_view EntryValue(std::string_view entry);

} // namespace platform::profile_syntax
