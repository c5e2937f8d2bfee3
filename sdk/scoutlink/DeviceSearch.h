#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::scoutlink {

// The two searches of the library. Each waits the whole time-out and keeps the distinct
// valid answers (by MAC, the first one wins), at most maxEntries of them.
class DeviceSearch final
{
public:
    explicit DeviceSearch(std::size_t maxEntries);

    // Broadcast on every IPv4 interface that can broadcast, and on loopback.
    bool runBroadcast(int timeoutMs);
    // Ask each address from start to end directly. False for a bad or too large range.
    bool runPoint(const std::string& startIp, const std::string& endIp, int timeoutMs);

    // Writes the entries in arrival order; buffer holds count() entries.
    void writeEntries(std::uint8_t* buffer) const;
    std::size_t count() const { return m_entries.size(); }

    // Largest range a point search accepts.
    static constexpr std::uint32_t kMaxPointRange = 65536;

    // A ready entry; public for the writer's tests.
    struct Entry
    {
        std::uint8_t bytes[532];
    };
    // Checks one datagram and turns it into an entry; false for anything that is not a valid
    // answer to the request id.
    static bool parseAnswer(const std::uint8_t* data, std::size_t size, std::uint32_t requestId,
                            const std::string& localAddress, Entry& out, std::string& macKey);

private:
    struct Socket;
    bool collect(std::vector<Socket>& sockets, std::uint32_t requestId,
                 std::chrono::steady_clock::time_point deadline);

    std::size_t m_maxEntries;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_macs;
};

} // namespace kestrel::scoutlink
