#include "DescriptorLimit.h"

#include <climits>
#include <cstdio>
#include <dirent.h>
#include <sys/resource.h>

namespace platform {

namespace {

// What an unlimited value stands for: the kernel refuses any limit above fs.nr_open.
long SystemCeiling()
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

long Finite(rlim_t value)
{
    if (value == RLIM_INFINITY || value > static_cast<rlim_t>(LONG_MAX))
        return SystemCeiling();
    return static_cast<long>(value);
}

} // namespace

long RaiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const long hard = Finite(limit.rlim_max);
    if (Finite(limit.rlim_cur) < hard) {
        rlimit raised = limit;
        raised.rlim_cur = static_cast<rlim_t>(hard);
        // On refusal the old limit stays in force; the upgrade then shares out what it has.
        ::setrlimit(RLIMIT_NOFILE, &raised);
    }
    return DescriptorLimit();
}

long DescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return Finite(limit.rlim_cur);
}

int OpenDescriptorCount()
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(folder);
    // Without the folder's own descriptor.
    return count - 1;
}

} // namespace platform
