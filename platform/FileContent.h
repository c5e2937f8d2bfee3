#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The whole content of a file, opened once. Mapped, it is the file's own pages, read only as far
// as they are looked at: nothing is copied, and a long file costs nothing beyond the part read.
// Copied, it is a snapshot in memory that nothing outside changes. A file that cannot be mapped
// (empty, not a regular file) is copied.
//
// A mapped file rewritten in place (not replaced, as a write through a temporary file does)
// shows the new bytes, and one cut shorter has no pages past its new end: ChangedInPlace tells a
// reader to stop using the mapping before it reads again. It cannot see a rewrite in the instant
// between its look and the read that follows; a reader that must never meet one copies.
class FileContent
{
public:
    enum class Access
    {
        Map,
        Copy
    };
    enum class Status
    {
        Read,
        Missing, // no such file
        Failed   // the file exists but cannot be read
    };

    FileContent(const std::string& path, Access access);
    ~FileContent();
    FileContent(const FileContent&) = delete;
    FileContent& operator=(const FileContent&) = delete;

    Status status() const { return m_status; }
    // Empty unless the status is Read.
    std::string_view bytes() const { return m_bytes; }
    bool mapped() const { return m_mapping != nullptr; }

    // Whether the mapped file's size or modification time is no longer what it was when it was
    // opened; always false for a copy.
    bool ChangedInPlace() const;

private:
    bool Copy();

    Status m_status = Status::Failed;
    int m_fd = -1;
    void* m_mapping = nullptr;
    std::string m_copy;
    std::string_view m_bytes;
    off_t m_openedSize = 0;
    timespec m_openedModified{};
};

} // namespace platform
