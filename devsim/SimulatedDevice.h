#pragma once

#include "DeviceState.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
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
};

} // namespace kestrel::devsim
