#include "ProfileFile.h"

#include "CodePage.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct Line
{
    std::size_t start; // first byte of the line
    std::size_t end;   // end of its text, before its line end
    std::size_t next;  // first byte of the following line
};

enum class LineKind
{
    Blank,
    Comment,
    Section,
    Entry
};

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

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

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

// The length of the line end at pos: LF, CR LF, CR CR LF (a CR LF file whose line ends were
// converted once more) or a lone CR; 0 at the end of the text.
std::size_t LineEndLength(std::string_view text, std::size_t pos)
{
    if (pos >= text.size()) {
        return 0;
    }
    if (text[pos] == '\n') {
        return 1;
    }
    if (text.compare(pos, 2, "\r\n") == 0) {
        return 2;
    }
    if (text.compare(pos, 3, "\r\r\n") == 0) {
        return 3;
    }
    return 1;
}

class ParsedFile
{
public:
    explicit ParsedFile(std::string content) : m_content(std::move(content))
    {
        // A UTF-8 byte order mark is not part of the first line's text.
        std::size_t pos = m_content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        const std::size_t size = m_content.size();
        // The next LF and the next CR at or after pos, each found with memchr and kept until pos
        // passes it: much faster on a long file than find_first_of, which searches its set once
        // per byte, and linear whichever line end the file uses.
        const auto next = [this, size](char c, std::size_t from) {
            const void* found = std::memchr(m_content.data() + from, c, size - from);
            return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - m_content.data())
                                    : size;
        };
        std::size_t nextLf = next('\n', pos);
        std::size_t nextCr = next('\r', pos);
        while (pos < size) {
            if (nextLf < pos) {
                nextLf = next('\n', pos);
            }
            if (nextCr < pos) {
                nextCr = next('\r', pos);
            }
            const std::size_t end = std::min(nextLf, nextCr);
            m_lines.push_back({pos, end, end + LineEndLength(m_content, end)});
            pos = m_lines.back().next;
        }
    }

    const std::string& content() const { return m_content; }

    // The line end new lines get: the file's own (a doubled CR CR LF is written as CR LF), or LF.
    std::string newline() const
    {
        for (const Line& line : m_lines) {
            if (line.next > line.end) {
                const std::string ending = m_content.substr(line.end, line.next - line.end);
                return ending == "\r\r\n" ? std::string("\r\n") : ending;
            }
        }
        return "\n";
    }
    const std::vector<Line>& lines() const { return m_lines; }

    std::string_view text(std::size_t index) const
    {
        const Line& line = m_lines[index];
        return std::string_view(m_content).substr(line.start, line.end - line.start);
    }

    LineKind kind(std::size_t index) const
    {
        const std::string_view trimmed = Trim(text(index));
        if (trimmed.empty()) {
            return LineKind::Blank;
        }
        if (trimmed.front() == ';') {
            return LineKind::Comment;
        }
        if (trimmed.front() == '[') {
            return LineKind::Section;
        }
        return LineKind::Entry;
    }

    std::string_view sectionName(std::size_t index) const
    {
        std::string_view name = Trim(text(index)).substr(1);
        const std::size_t close = name.find(']');
        if (close != std::string_view::npos) {
            name = name.substr(0, close);
        }
        return Trim(name);
    }

    // Lines [first, last) of the first section with this name; nullopt when there is none.
    std::optional<std::pair<std::size_t, std::size_t>> findSection(std::string_view section) const
    {
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (kind(i) == LineKind::Section && EqualsIgnoringCase(sectionName(i), Trim(section))) {
                std::size_t last = i + 1;
                while (last < m_lines.size() && kind(last) != LineKind::Section) {
                    ++last;
                }
                return std::make_pair(i + 1, last);
            }
        }
        return std::nullopt;
    }

    // The value of the first "key" line of the section: blanks trimmed and one pair of matching
    // surrounding quotes removed, as the profile functions read it.
    std::optional<std::string_view> findValue(std::string_view section, std::string_view key) const
    {
        const auto range = findSection(section);
        if (!range) {
            return std::nullopt;
        }
        const auto index = findKey(*range, key);
        if (!index) {
            return std::nullopt;
        }
        const std::string_view line = text(*index);
        std::string_view value = Trim(line.substr(line.find('=') + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }

    // The first "key=value" line of the section whose key matches.
    std::optional<std::size_t> findKey(std::pair<std::size_t, std::size_t> range, std::string_view key) const
    {
        for (std::size_t i = range.first; i < range.second; ++i) {
            if (kind(i) != LineKind::Entry) {
                continue;
            }
            const std::string_view line = text(i);
            const std::size_t equals = line.find('=');
            if (equals != std::string_view::npos &&
                EqualsIgnoringCase(Trim(line.substr(0, equals)), Trim(key))) {
                return i;
            }
        }
        return std::nullopt;
    }

private:
    std::string m_content;
    std::vector<Line> m_lines;
};

// The whole file; nullopt when it cannot be read (a missing file reads as empty).
std::optional<std::string> ReadWholeFile(const std::string& path, bool& exists)
{
    exists = false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (errno == ENOENT) {
            return std::string();
        }
        return std::nullopt;
    }
    exists = true;
    std::string content;
    struct stat info
    {
    };
    if (fstat(fileno(file), &info) == 0 && info.st_size > 0) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        content.append(buffer, count);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        return std::nullopt;
    }
    return content;
}

constexpr std::string_view kUtf16LeMark("\xFF\xFE", 2);

// A file's bytes as UTF-8 text, and whether they were UTF-16LE with its byte order mark (as a
// text editor on Windows saves "Unicode"), which a write must keep.
std::string DecodeFileText(std::string bytes, bool& utf16)
{
    utf16 = std::string_view(bytes).substr(0, 2) == kUtf16LeMark;
    if (!utf16) {
        return bytes;
    }
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return Utf16ToUtf8(units);
}

std::string EncodeFileText(const std::string& text, bool utf16)
{
    if (!utf16) {
        return text;
    }
    const std::u16string units = Utf8ToUtf16(text);
    std::string bytes(kUtf16LeMark);
    bytes.reserve(2 + units.size() * 2);
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// The longest prefix of text holding at most maxChars code points.
std::string CutToCodePoints(std::string_view text, std::size_t maxChars)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every byte that does not continue a sequence starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == maxChars) {
                return std::string(text.substr(0, i));
            }
            ++count;
        }
    }
    return std::string(text);
}

// The process's file-creation mask, read without changing it (umask() would, for a moment,
// for every thread).
mode_t CurrentUmask()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    mode_t mask = 022;
    if (status == nullptr) {
        return mask;
    }
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value);
            break;
        }
    }
    std::fclose(status);
    return mask;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool WriteFileReplacing(const std::string& path, const std::string& content, mode_t mode)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    bool ok = fchmod(fd, mode) == 0;
    std::size_t written = 0;
    while (ok && written < content.size()) {
        const ssize_t count = write(fd, content.data() + written, content.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
    }
    return ok;
}

} // namespace

struct ProfileView::Parsed
{
    ParsedFile file;
};

namespace {

// What identifies one state of a file: a write through a temporary file gives a new inode, and
// one in place a new modification time or size.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The last files parsed, shared by every reader while they are unchanged, so that a program
// reading one setting after another parses its configuration file once.
class ParsedFileCache
{
public:
    static ParsedFileCache& Instance()
    {
        static ParsedFileCache cache;
        return cache;
    }

    template <typename Parse> auto Get(const std::string& path, Parse parse) -> decltype(parse())
    {
        const std::optional<FileStamp> stamp = StampOf(path);
        if (!stamp) {
            return parse();
        }
        {
            std::lock_guard lock(m_mutex);
            for (const Entry& entry : m_entries) {
                if (entry.path == path && entry.stamp == *stamp) {
                    return std::static_pointer_cast<typename decltype(parse())::element_type>(entry.parsed);
                }
            }
        }
        auto parsed = parse();
        // Kept only when the file did not change while it was read, and only once it has been
        // left alone for a while: file times are coarser than a quick rewrite in place of the
        // same size, which would otherwise look unchanged.
        if (parsed && StampOf(path) == stamp && Settled(*stamp)) {
            std::lock_guard lock(m_mutex);
            std::erase_if(m_entries, [&path](const Entry& entry) { return entry.path == path; });
            if (m_entries.size() == kEntries) {
                m_entries.erase(m_entries.begin());
            }
            m_entries.push_back({path, *stamp, parsed});
        }
        return parsed;
    }

private:
    static bool Settled(const FileStamp& stamp)
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec - stamp.modified.tv_sec > kSettledSeconds;
    }

    static constexpr int kSettledSeconds = 2;
    // The configuration file, a language file, and a little room.
    static constexpr std::size_t kEntries = 4;

    struct Entry
    {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<const void> parsed;
    };

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace

ProfileView::ProfileView(const std::string& file)
{
    m_parsed = ParsedFileCache::Instance().Get(file, [&file]() -> std::shared_ptr<const Parsed> {
        bool exists = false;
        std::optional<std::string> content = ReadWholeFile(file, exists);
        if (!content || !exists) {
            return nullptr;
        }
        bool utf16 = false;
        return std::make_shared<const Parsed>(Parsed{ParsedFile(DecodeFileText(std::move(*content), utf16))});
    });
}

std::optional<std::string_view> ProfileView::FindValue(std::string_view section, std::string_view key) const
{
    if (!m_parsed) {
        return std::nullopt;
    }
    return m_parsed->file.findValue(section, key);
}

std::string ProfileView::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                    std::size_t bufferChars) const
{
    if (bufferChars == 0) {
        return {};
    }
    const std::optional<std::string_view> value = FindValue(section, key);
    return CutToCodePoints(value ? *value : defaultValue, bufferChars - 1);
}

int ProfileView::ReadInt(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::optional<std::string_view> value = FindValue(section, key);
    if (!value) {
        return defaultValue;
    }
    std::size_t pos = 0;
    bool negative = false;
    if (pos < value->size() && ((*value)[pos] == '-' || (*value)[pos] == '+')) {
        negative = (*value)[pos] == '-';
        ++pos;
    }
    long long number = 0;
    for (; pos < value->size() && (*value)[pos] >= '0' && (*value)[pos] <= '9'; ++pos) {
        // Saturate instead of overflowing on absurdly long numbers.
        if (number <= LLONG_MAX / 10 - 10) {
            number = number * 10 + ((*value)[pos] - '0');
        }
    }
    if (negative) {
        number = -number;
    }
    if (number > INT_MAX) {
        return INT_MAX;
    }
    if (number < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(number);
}

std::vector<std::string> ProfileView::ReadSection(std::string_view section, std::size_t maxChars) const
{
    std::vector<std::string> result;
    if (!m_parsed) {
        return result;
    }
    const ParsedFile& parsed = m_parsed->file;
    const auto range = parsed.findSection(section);
    if (!range) {
        return result;
    }
    // Counted like the caller's UTF-16 buffer: each line with its terminator, plus the final
    // empty entry. A line that does not fit whole is left out with everything after it.
    std::size_t used = 1;
    for (std::size_t i = range->first; i < range->second; ++i) {
        if (parsed.kind(i) != LineKind::Entry) {
            continue;
        }
        const std::string_view line = parsed.text(i);
        const std::size_t units = Utf8ToUtf16(line).size() + 1;
        if (used + units > maxChars) {
            break;
        }
        used += units;
        result.emplace_back(line);
    }
    return result;
}

std::string ReadProfileString(const std::string& file, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t bufferChars)
{
    return ProfileView(file).ReadString(section, key, defaultValue, bufferChars);
}

int ReadProfileInt(const std::string& file, std::string_view section, std::string_view key, int defaultValue)
{
    return ProfileView(file).ReadInt(section, key, defaultValue);
}

std::vector<std::string> ReadProfileSection(const std::string& file, std::string_view section,
                                            std::size_t maxChars)
{
    return ProfileView(file).ReadSection(section, maxChars);
}

bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value)
{
    // A line break or a stray "=" or "]" would write lines the reader takes for other keys or
    // sections, so such names and values are refused.
    if (Trim(section).empty() || Trim(key).empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || key.find('=') != std::string_view::npos ||
        section.find(']') != std::string_view::npos) {
        return false;
    }

    // Write through a link to the file it names, so that the link stays.
    std::string path = file;
    if (char* resolved = realpath(file.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }

    mode_t mode = 0;
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) == 0) {
        // A file without any write permission is read-only even for a privileged user, like
        // the read-only attribute of the profile functions.
        if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
            return false;
        }
        mode = info.st_mode & 07777;
    } else {
        mode = 0666 & ~CurrentUmask();
    }

    bool exists = false;
    std::optional<std::string> content = ReadWholeFile(path, exists);
    if (!content) {
        return false;
    }
    bool utf16 = false;
    const ParsedFile parsed(DecodeFileText(std::move(*content), utf16));
    const std::string& old = parsed.content();
    const std::string newline = parsed.newline();
    const auto endsWithNewline = [](const std::string& text) {
        return !text.empty() && (text.back() == '\n' || text.back() == '\r');
    };

    std::string updated;
    const auto range = parsed.findSection(section);
    if (!range) {
        updated = old;
        if (!updated.empty() && !endsWithNewline(updated)) {
            updated += newline;
        }
        updated += "[";
        updated += section;
        updated += "]" + newline;
        updated += key;
        updated += "=";
        updated += value;
        updated += newline;
    } else if (const auto index = parsed.findKey(*range, key)) {
        // Keep the key as it is spelled in the file; only the value changes.
        const Line& line = parsed.lines()[*index];
        const std::size_t equals = old.find('=', line.start);
        updated = old.substr(0, equals + 1);
        updated += value;
        updated += old.substr(line.end);
    } else {
        // A new key goes after the section's last non-blank line.
        std::size_t after = range->first - 1;
        for (std::size_t i = range->first; i < range->second; ++i) {
            if (parsed.kind(i) != LineKind::Blank) {
                after = i;
            }
        }
        const Line& line = parsed.lines()[after];
        updated = old.substr(0, line.next);
        if (!endsWithNewline(updated)) {
            updated += newline;
        }
        updated += key;
        updated += "=";
        updated += value;
        updated += newline;
        updated += old.substr(line.next);
    }
    return WriteFileReplacing(path, EncodeFileText(updated, utf16), mode);
}

} // namespace platform
