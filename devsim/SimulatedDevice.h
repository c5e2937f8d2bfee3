#pragma once

#include "DeviceState.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel::devsim {

// A firmware transfer and installation in progress on one device.
struct UpgradeRun
{
    int state = 0; // a wire::upgrade::State... value
    std::uint64_t total = 0;
    std::vector<std::uint8_t> image;
    std::chrono::steady_clock::time_point installStart;
};

// One device of the fleet: its state behind a lock, its factory state for a reset, and a
// boot epoch that ends every open session when it changes (reboot, defaults, upgrade).
struct SimulatedDevice
{
    explicit SimulatedDevice(DeviceState initial) : state(initial), factory(std::move(initial)) {}

    mutable std::mutex mutex;
    DeviceState state;
    DeviceState factory;
    UpgradeRun upgrade;
    std::atomic<unsigned> epoch{0};
    // The TCP sessions on its session port that are being served now, for tests to read.
    std::atomic<int> openSessions{0};
    // The shape of this device's next broken search answer (fault "garbage"), guarded by mutex.
    // Each device turns through the shapes on its own, so no two simulators share a counter.
    unsigned garbageShape = 0;

    // The device restarts (a reboot, factory defaults, an imported configuration): every session
    // ends, and an upgrade under way is abandoned, as the old firmware starts again. Under mutex.
    void restartLocked()
    {
        upgrade = UpgradeRun{};
        epoch.fetch_add(1);
    }

    // The faults as they stand now; a session reads them once per request.
    DeviceFaults currentFaults() const
    {
        std::lock_guard lock(mutex);
        return state.faults;
    }
};

// Sleeps out a fault's delay in 50 ms steps, so that a stopping simulator is not held up.
inline void WaitOutDelay(int delayMs, const std::atomic<bool>& stopping)
{
    for (int waited = 0; waited < delayMs && !stopping; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, delayMs - waited)));
}

inline void WaitOutSlowFault(const DeviceFaults& faults, const std::atomic<bool>& stopping)
{
    WaitOutDelay(faults.slowMs, stopping);
}

} // namespace kestrel::devsim
