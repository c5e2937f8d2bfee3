#pragma once

// Helpers the benchmark programs share.

#include "../tests/support/PrivateNetwork.h"

#include <sys/resource.h>

namespace bench {

// User and system CPU time of this process so far.
inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace bench
