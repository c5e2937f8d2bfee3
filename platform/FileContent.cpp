#include "FileContent.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileContent::FileContent(const std::string& path, Access access)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        m_status = errno == ENOENT ? Status::Missing : Status::Failed;
        return;
    }
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) != 0) {
        return;
    }
    m_openedSize = info.st_size;
    m_openedModified = info.st_mtim;
    if (access == Access::Map && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (mapping != MAP_FAILED) {
            m_mapping = mapping;
            m_bytes = std::string_view(static_cast<const char*>(mapping), size);
            m_status = Status::Read;
            return;
        }
    }
    if (Copy()) {
        m_bytes = m_copy;
        m_status = Status::Read;
    }
    // A copy needs the file no more.
    ::close(m_fd);
    m_fd = -1;
}

FileContent::~FileContent()
{
    if (m_mapping != nullptr) {
        ::munmap(m_mapping, m_bytes.size());
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool FileContent::ChangedInPlace() const
{
    if (m_mapping == nullptr) {
        return false;
    }
    struct stat info
    {
    };
    return ::fstat(m_fd, &info) != 0 || info.st_size != m_openedSize ||
           info.st_mtim.tv_sec != m_openedModified.tv_sec || info.st_mtim.tv_nsec != m_openedModified.tv_nsec;
}

bool FileContent::Copy()
{
    // Read to the end, whatever size the file says it has: a file that is not a regular one
    // may say 0. The bytes are read straight into the copy, which grows when they do not fit.
    std::size_t used = 0;
    m_copy.resize(m_openedSize > 0 ? static_cast<std::size_t>(m_openedSize) + 1 : 4096);
    for (;;) {
        if (used == m_copy.size()) {
            m_copy.resize(m_copy.size() * 2);
        }
        const ssize_t count = ::read(m_fd, m_copy.data() + used, m_copy.size() - used);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            m_copy.resize(used);
            return count == 0;
        }
        used += static_cast<std::size_t>(count);
    }
}

} // namespace platform
