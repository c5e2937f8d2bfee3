#include "wire/DescriptorCount.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace kestrel::wire {

namespace {

// What an unlimited value stands for: the kernel refuses any limit above fs.nr_open.
long systemCeiling()
{
    long ceiling = 1L << 20; // the kernel's default
    if (std::FILE* file = std::fopen("/proc/sys/fs/nr_open", "r")) {
        long value = 0;
        if (std::fscanf(file, "%ld", &value) == 1 && value > 0)
            ceiling = value;
        std::fclose(file);
    }
    return ceiling;
}

long finite(rlim_t value)
{
    if (value == RLIM_INFINITY || value > static_cast<rlim_t>(LONG_MAX))
        return systemCeiling();
    return static_cast<long>(value);
}

} // namespace

DescriptorCount& DescriptorCount::instance()
{
    // Never destroyed: connections on other threads may still open while the process exits.
    static DescriptorCount* count = new DescriptorCount;
    return *count;
}

long DescriptorCount::softLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return finite(limit.rlim_cur);
}

long DescriptorCount::raiseSoftLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const long hard = finite(limit.rlim_max);
    if (finite(limit.rlim_cur) < hard) {
        rlimit raised = limit;
        raised.rlim_cur = static_cast<rlim_t>(hard);
        // On refusal the old limit stays in force; the upgrade then shares out what it has.
        ::setrlimit(RLIMIT_NOFILE, &raised);
    }
    return softLimit();
}

long DescriptorCount::free()
{
    std::lock_guard lock(m_mutex);
    const long limit = softLimit();
    DIR* folder = ::opendir(m_folder.c_str());
    if (folder == nullptr) {
        if (errno == EMFILE || errno == ENFILE)
            return 0;
        return limit - openConnectionsLocked();
    }
    long open = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.')
            ++open;
    }
    ::closedir(folder);
    // Without the folder's own descriptor.
    return limit - (open - 1);
}

void DescriptorCount::connectionOpened(int fd)
{
    struct stat status{};
    if (::fstat(fd, &status) != 0)
        return;
    std::lock_guard lock(m_mutex);
    m_connections[fd] = Identity{status.st_dev, status.st_ino};
}

long DescriptorCount::openConnectionsLocked()
{
    // Closes are not reported; a descriptor gone, or reused for something else, is found here.
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        struct stat status{};
        if (::fstat(it->first, &status) == 0 && Identity{status.st_dev, status.st_ino} == it->second)
            ++it;
        else
            it = m_connections.erase(it);
    }
    return static_cast<long>(m_connections.size());
}

void DescriptorCount::setFolderForTests(std::string folder)
{
    std::lock_guard lock(m_mutex);
    m_folder = folder.empty() ? "/proc/self/fd" : std::move(folder);
}

long freeDescriptorCount()
{
    return DescriptorCount::instance().free();
}

} // namespace kestrel::wire
