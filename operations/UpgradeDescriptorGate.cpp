/*
 * Polls the free descriptor count until one more device fits, the page closes, or nothing of the
 * walk runs and the count has not risen for the settle time.
 */
#include "UpgradeDescriptorGate.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace {

constexpr auto kRecount = std::chrono::milliseconds(20);

} // namespace

UpgradeDescriptorGate::UpgradeDescriptorGate(long needed, FreeCount freeCount,
                                             std::chrono::milliseconds settle)
    : m_needed(needed), m_freeCount(std::move(freeCount)), m_settle(settle)
{}

UpgradeDescriptorGate::Result UpgradeDescriptorGate::Wait(const std::atomic<bool>& closing,
                                                          const std::atomic<std::size_t>& running) const
{
    auto lastHope = std::chrono::steady_clock::now();
    long lastFree = -1;
    for (;;) {
        if (closing)
            return Result::Closing;
        // At the limit itself the count reads no room (it opens a folder to count).
        const long free = std::max(m_freeCount(), 0L);
        if (free >= m_needed)
            return Result::Room;
        const auto now = std::chrono::steady_clock::now();
        // Any running session, or a count higher than the last look, restarts the settle time.
        // lastFree starts at -1, so the first count always counts as a rise. For example, with a
        // settle of 2000 ms, nothing running and free stuck at 3, Exhausted comes about 2 s after
        // the last rise.
        if (running > 0 || free > lastFree)
            lastHope = now;
        lastFree = free;
        if (now - lastHope >= m_settle)
            return Result::Exhausted;
        std::this_thread::sleep_for(kRecount);
    }
}
