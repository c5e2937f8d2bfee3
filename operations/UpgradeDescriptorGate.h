#pragma once

#include "wire/DescriptorCount.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>

// Holds the upgrade walk back until the process has descriptors for one more device beside the
// reserve, so that a list larger than the limit allows upgrades in turns instead of failing
// logins. The walk's running sessions free theirs as they end.
class UpgradeDescriptorGate final
{
public:
    enum class Result
    {
        Room,
        Closing,  // the page is going away
        Exhausted // nothing of the walk runs any more and no descriptor comes free
    };

    // How many descriptors the process may still open; 0 or less: none.
    using FreeCount = std::function<long()>;

    // Once none of the walk's sessions runs, the connections of the last ones close within this;
    // no descriptor freed by then means none will be.
    static constexpr std::chrono::milliseconds kSettle{2000};

    // needed: the free descriptors one more device takes, its connections and the reserve.
    explicit UpgradeDescriptorGate(long needed, FreeCount freeCount = &kestrel::wire::freeDescriptorCount,
                                   std::chrono::milliseconds settle = kSettle);

    // Waits until one more device has room. running: the walk's sessions that still run. Each
    // call waits on its own: what an earlier device's wait saw tells nothing about this one.
    Result Wait(const std::atomic<bool>& closing, const std::atomic<std::size_t>& running) const;

private:
    long m_needed;
    FreeCount m_freeCount;
    std::chrono::milliseconds m_settle;
};
