#pragma once

#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <utility>

namespace kestrel::wire {

// How many descriptors the process may still open under its soft limit (RLIMIT_NOFILE). Every
// socket of the device libraries is one, so the reserve before each connection and the upgrade walk
// of many devices both ask it.
class DescriptorCount final
{
public:
    static DescriptorCount& instance();

    // The soft limit less the descriptors open now. 0 when the list of them cannot be opened for
    // want of a descriptor (EMFILE, ENFILE): that is no room. Where the process's descriptors cannot
    // be listed for another reason (no /proc in a sandbox), the soft limit less the device
    // connections of the libraries that are still open, which the reserve then keeps beside.
    long free();

    // A device connection just made; followed until its descriptor closes.
    void connectionOpened(int fd);

    // Lists the descriptors in this folder instead of /proc/self/fd; for tests (empty: that again).
    void setFolderForTests(std::string folder);

    // The soft limit in force; an unlimited one stands for the system's ceiling (fs.nr_open).
    static long softLimit();
    // Raises the soft limit to the hard limit, as programs that hold many connections do at start.
    // Returns the soft limit in force afterwards.
    static long raiseSoftLimit();

private:
    DescriptorCount() = default;
    long openConnectionsLocked();

    using Identity = std::pair<dev_t, ino_t>; // tells a reused descriptor number from the socket
    std::mutex m_mutex;
    std::map<int, Identity> m_connections;
    std::string m_folder = "/proc/self/fd";
};

// DescriptorCount::instance().free(), where a plain function is wanted.
long freeDescriptorCount();

} // namespace kestrel::wire
