/*
 * Reads the parts of one profile line (blanks, kind, section name, key match, value) as views into
 * the caller's text, without copying.
 */
#include "ProfileSyntax.h"

namespace platform::profile_syntax {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

namespace {

char AsciiLower(char c)
{
    // Only A to Z fold, so the bytes of non-ASCII UTF-8 letters must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

std::size_t LineEndLength(std::string_view text, std::size_t pos)
{
    if (pos >= text.size()) {
        return 0;
    }
    if (text[pos] == '\n') {
        return 1;
    }
    // CR LF is tried before CR CR LF, and a lone CR is the fallback: "\r\rx" gives 1 here, and the
    // second CR then ends an empty line.
    if (text.compare(pos, 2, "\r\n") == 0) {
        return 2;
    }
    if (text.compare(pos, 3, "\r\r\n") == 0) {
        return 3;
    }
    return 1;
}

LineKind KindOf(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty()) {
        return LineKind::Blank;
    }
    // The first non-blank character decides the kind, so "  ;a=1" is a comment and never matches a
    // key.
    if (trimmed.front() == ';') {
        return LineKind::Comment;
    }
    if (trimmed.front() == '[') {
        return LineKind::Section;
    }
    return LineKind::Entry;
}

std::string_view SectionName(std::string_view header)
{
    // Expects a line whose first non-blank character is "[": "  [ Main ] ; c" gives "Main".
    std::string_view name = Trim(header).substr(1);
    const std::size_t close = name.find(']');
    if (close != std::string_view::npos) {
        name = name.substr(0, close);
    }
    return Trim(name);
}

bool HasKey(std::string_view entry, std::string_view key)
{
    const std::size_t equals = entry.find('=');
    return equals != std::string_view::npos && EqualsIgnoringCase(Trim(entry.substr(0, equals)), Trim(key));
}

std::string_view EntryValue(std::string_view entry)
{
    std::string_view value = Trim(entry.substr(entry.find('=') + 1));
    // Both ends must carry the same quote character and the value must be at least two characters
    // long, so a doubly quoted value loses only its outer pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

} // namespace platform::profile_syntax
