#pragma once

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

// The TCP connections that this process holds open towards a device: the socket descriptors in
// /proc/self/fd whose connection /proc/self/net/tcp lists with the device's address and port as
// its remote end. A simulator in the same process is not counted: its ends have the device's
// address as their local one.
struct DeviceConnections
{
    int open = 0;      // every such descriptor, whatever the state of its connection
    int closeWait = 0; // of those, the ones the device has ended and this process has not closed
};

namespace device_connections_detail {

// The inodes of the socket descriptors this process holds now.
inline std::set<unsigned long> SocketInodes()
{
    std::set<unsigned long> sockets;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            char target[64] = {};
            const std::string path = std::string("/proc/self/fd/") + entry->d_name;
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            unsigned long inode = 0;
            if (n > 0 && std::sscanf(target, "socket:[%lu]", &inode) == 1)
                sockets.insert(inode);
        }
        ::closedir(dir);
    }
    return sockets;
}

} // namespace device_connections_detail

// ip as "a.b.c.d"; an empty ip counts every device address with that port. Neither the descriptor
// list nor the kernel's table is read in one instant, so a link closed and another made while they
// are read could both be seen: only sockets held both before and after the table was read count,
// which never counts two links that were not open at the same time.
inline DeviceConnections CountDeviceConnections(const std::string& ip, int port)
{
    const std::set<unsigned long> before = device_connections_detail::SocketInodes();
    // /proc/net/tcp writes an IPv4 address as the hex of its bytes in memory order.
    unsigned a = 0, b = 0, c = 0, d = 0;
    char remote[16] = {};
    if (!ip.empty() && std::sscanf(ip.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4)
        std::snprintf(remote, sizeof remote, "%02X%02X%02X%02X", d & 0xff, c & 0xff, b & 0xff, a & 0xff);
    DeviceConnections count;
    std::ifstream table("/proc/self/net/tcp");
    std::string line;
    std::getline(table, line); // the header
    std::map<unsigned long, std::string> listed; // inode, state: a socket the read meets twice counts once
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, peer, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        fields >> slot >> local >> peer >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        const auto colon = peer.find(':');
        if (colon == std::string::npos || !before.count(inode))
            continue;
        if (std::stoi(peer.substr(colon + 1), nullptr, 16) != port)
            continue;
        if (*remote != '\0' && peer.substr(0, colon) != remote)
            continue;
        listed[inode] = state;
    }
    const std::set<unsigned long> after = device_connections_detail::SocketInodes();
    for (const auto& [inode, state] : listed) {
        if (!after.count(inode))
            continue;
        ++count.open;
        if (state == "08")
            ++count.closeWait;
    }
    return count;
}
