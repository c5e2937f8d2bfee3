#pragma once

#include "Scoutlink.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The firmware version every device reports to a search of its own (MAC -> version): a look at
// the devices from outside the program.
inline std::map<std::string, std::string> SearchedVersions(int windowMs)
{
    std::vector<std::uint8_t> buffer(SDK_SEARCH_BUFFER_SIZE, 0);
    int count = 0;
    std::map<std::string, std::string> versions;
    if (SDK_SearchDevices_v1_v3_MultiEth(buffer.data(), SDK_SEARCH_BUFFER_SIZE, &count, 2, windowMs) != 1)
        return versions;
    const auto text = [](const std::uint8_t* entry, int offset, std::size_t size) {
        const char* start = reinterpret_cast<const char*>(entry + offset);
        return std::string(start, strnlen(start, size));
    };
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* entry = buffer.data() + static_cast<std::size_t>(i) * SDK_SEARCH_ENTRY_SIZE;
        versions[text(entry, SDK_ENTRY_MAC, SDK_ENTRY_TYPE - SDK_ENTRY_MAC)] =
            text(entry, SDK_ENTRY_VERSION, SDK_ENTRY_DEVICE_CLASS - SDK_ENTRY_VERSION);
    }
    return versions;
}

// How many of the devices (by MAC) report the version to such a search.
inline int DevicesAtVersion(const std::vector<std::string>& macs, const std::string& version, int windowMs)
{
    const std::map<std::string, std::string> versions = SearchedVersions(windowMs);
    int count = 0;
    for (const std::string& mac : macs) {
        const auto found = versions.find(mac);
        count += found != versions.end() && found->second == version ? 1 : 0;
    }
    return count;
}
