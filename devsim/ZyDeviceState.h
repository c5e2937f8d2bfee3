#pragma once

#include "CZYAbilityFunctionOption.h"
#include "CZYChannelSetting.h"
#include "CZYChannelsState.h"
#include "CZYChnCodeCfg.h"
#include "CZYChnOSDCfg.h"
#include "CZYDeviceInfo.h"
#include "CZYPasswordRule.h"
#include "CZYPtzPresetPointCfg.h"
#include "CZYSearchIPCInfo.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace kestrel::devsim {

struct DeviceState;

// What a device keeps for the configuration sessions, live video and web bandwidth: the
// configuration objects themselves, per channel where they are per channel. Filled from the
// device's fleet keys (DeviceState::extra) on first use, so a factory reset brings the defaults
// back.
struct ZyDeviceState
{
    bool ready = false;

    CZYDeviceInfo deviceInfo;
    CZYAbilityFunctionOption ability;
    std::vector<CZYChnOSDCfg> osd;    // one per channel
    std::vector<CZYChnCodeCfg> codec; // one per channel
    std::vector<int> fishEyeShow;     // one per channel
    CZYChannelSetting channels;       // a recorder's digital channels
    CZYChannelsState channelStates;
    CZYSearchIPCInfo foundCameras; // the IP cameras a recorder's search finds
    CZYPtzPresetPointCfg presets;
    bool tourEnabled = false;
    CZYPasswordRule passwordRule;
    std::array<std::string, 4> bandwidth; // in, out, in limit, out limit
    bool refuseBandwidth = false;          // fleet key bandwidth = off
    std::set<unsigned> refusedCommands;    // fleet key refuse_commands: refused session commands
    std::string upgradeKey = "61619090242473735858030347471212";

    // What arrived, for tests to read.
    std::vector<std::array<int, 5>> ptzCommands; // command, channel, param1, param2, stop
    int writeCount = 0;

    // Fills the state from the device's class, address and fleet keys unless it is filled already.
    // False with a reason for a fleet key that does not parse (the default is used for it).
    bool prepare(const DeviceState& device, std::string* error = nullptr);
    int channelCount() const { return static_cast<int>(codec.size()); }
};

} // namespace kestrel::devsim
