#pragma once

#include "DeviceState.h"

#include <string>
#include <vector>

namespace kestrel::devsim {

// The fleet file: one [device] section per device, "key = value" lines (see FLEET.md).
class FleetFile final
{
public:
    static bool parse(const std::string& text, std::vector<DeviceState>& devices, std::string& error);
    static bool load(const std::string& path, std::vector<DeviceState>& devices, std::string& error);
    // count devices from firstIp up (host parts 0 and 255 skipped); every fourth is a recorder.
    static std::vector<DeviceState> generate(std::size_t count, const std::string& firstIp = "127.1.0.1");
    static std::string format(const std::vector<DeviceState>& devices);
    // Writes the fleet file of devices to path. It holds the devices' passwords, so the file
    // is made readable by its owner alone, also when it existed before with a wider mode.
    static bool write(const std::string& path, const std::vector<DeviceState>& devices);
};

} // namespace kestrel::devsim
