#include "ProfileFile.h"

#include "CodePage.h"
#include "ProfileIndex.h"
#include "ProfileLines.h"
#include "ProfileSyntax.h"
#include "ProfileText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

using namespace profile_syntax;

namespace {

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

// One reading, shared by the copies of a view and by the cache. A lookup extends the index of
// its sections, so every use holds the lock; a result leaves it as a copy.
struct ProfileView::Parsed
{
    Parsed(std::string file, std::unique_ptr<ProfileText> opened)
        : path(std::move(file)), text(std::move(opened))
    {}

    // Gives read(text) under the lock, or missing when the file is gone. A mapped file that has
    // been rewritten in place is opened again first: its pages no longer hold what was indexed.
    template <typename Result, typename Read> Result With(Result missing, Read read)
    {
        std::lock_guard lock(mutex);
        if (text && text->Stale()) {
            text = OpenForReading(path);
        }
        return text ? read(*text) : std::move(missing);
    }

    // The file mapped; null when it is missing or cannot be read.
    static std::unique_ptr<ProfileText> OpenForReading(const std::string& file)
    {
        auto opened = std::make_unique<ProfileText>(file, FileContent::Access::Map);
        return opened->status() == FileContent::Status::Read ? std::move(opened) : nullptr;
    }

    const std::string path;
    std::mutex mutex;
    std::unique_ptr<ProfileText> text;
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

// The last files opened, shared by every reader while they are unchanged, so that a program
// reading one setting after another opens its configuration file once, and the sections one
// reader found are already found for the next.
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

    // Drops the reading of path: the file has just been written.
    void Forget(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_entries, [&path](const Entry& entry) { return entry.path == path; });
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
        std::shared_ptr<void> parsed;
    };

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace

ProfileView::ProfileView(const std::string& file)
{
    m_parsed = ParsedFileCache::Instance().Get(file, [&file]() -> std::shared_ptr<Parsed> {
        std::unique_ptr<ProfileText> text = Parsed::OpenForReading(file);
        return text ? std::make_shared<Parsed>(file, std::move(text)) : nullptr;
    });
}

std::optional<std::string> ProfileView::FindValue(std::string_view section, std::string_view key) const
{
    if (!m_parsed) {
        return std::nullopt;
    }
    return m_parsed->With(std::optional<std::string>(), [&](ProfileText& text) -> std::optional<std::string> {
        ProfileIndex& index = text.index();
        const auto range = index.FindSection(section);
        const auto line = range ? index.FindKey(*range, key) : std::nullopt;
        if (!line) {
            return std::nullopt;
        }
        return std::string(EntryValue(text.text().substr(line->start, line->end - line->start)));
    });
}

std::string ProfileView::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferChars) const
{
    if (bufferChars == 0) {
        return {};
    }
    const std::optional<std::string> value = FindValue(section, key);
    return CutToCodePoints(value ? *value : defaultValue, bufferChars - 1);
}

int ProfileView::ReadInt(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::optional<std::string> value = FindValue(section, key);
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
    if (!m_parsed) {
        return {};
    }
    return m_parsed->With(std::vector<std::string>(), [&](ProfileText& text) {
        std::vector<std::string> result;
        const auto range = text.index().FindSection(section);
        if (!range) {
            return result;
        }
        // Counted like the caller's UTF-16 buffer: each line with its terminator, plus the final
        // empty entry. A line that does not fit whole is left out with everything after it.
        std::size_t used = 1;
        ProfileLines lines(text.text(), range->body, range->end);
        for (ProfileLine line{}; lines.Next(line);) {
            const std::string_view entry = text.text().substr(line.start, line.end - line.start);
            if (KindOf(entry) != LineKind::Entry) {
                continue;
            }
            const std::size_t units = Utf16Length(entry) + 1;
            if (used + units > maxChars) {
                break;
            }
            used += units;
            result.emplace_back(entry);
        }
        return result;
    });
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

    // The file as it is now, copied: the new content is made from it, and nothing else may
    // change it meanwhile.
    ProfileText parsed(path, FileContent::Access::Copy);
    if (parsed.status() == FileContent::Status::Failed) {
        return false;
    }
    const std::string_view old = parsed.text();
    ProfileIndex& index = parsed.index();
    const std::string newline = index.Newline();
    const auto endsWithNewline = [](const std::string& text) {
        return !text.empty() && (text.back() == '\n' || text.back() == '\r');
    };

    std::string updated;
    const auto range = index.FindSection(section);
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
    } else if (const auto entry = index.FindKey(*range, key)) {
        // Keep the key as it is spelled in the file; only the value changes.
        const std::size_t equals = old.find('=', entry->start);
        updated = old.substr(0, equals + 1);
        updated += value;
        updated += old.substr(entry->end);
    } else {
        // A new key goes after the section's last non-blank line (or its header).
        std::size_t after = range->body;
        ProfileLines lines(old, range->body, range->end);
        for (ProfileLine line{}; lines.Next(line);) {
            if (KindOf(old.substr(line.start, line.end - line.start)) != LineKind::Blank) {
                after = line.next;
            }
        }
        updated = old.substr(0, after);
        if (!endsWithNewline(updated)) {
            updated += newline;
        }
        updated += key;
        updated += "=";
        updated += value;
        updated += newline;
        updated += old.substr(after);
    }
    if (!WriteFileReplacing(path, ProfileText::Encode(updated, parsed.utf16()), mode)) {
        return false;
    }
    // The next reader opens the new file; the old reading would only hold its pages.
    ParsedFileCache::Instance().Forget(file);
    ParsedFileCache::Instance().Forget(path);
    return true;
}

} // namespace platform
