#pragma once

#include "CZYAbilityFunctionOption.h"
#include "CZYChannelSetting.h"
#include "CZYChannelsState.h"
#include "CZYChnOSDCfg.h"
#include "CZYCodeCfg.h"
#include "CZYDeviceInfo.h"
#include "CZYFishEyeChnShow.h"
#include "CZYPasswordRule.h"
#include "CZYPtzAdvCfg.h"
#include "CZYPtzPresetPointCfg.h"
#include "CZYSearchIPCInfo.h"

#include <memory>
#include <vector>

// Objects filled with values that differ from the defaults everywhere, for round trips.
namespace samples {

CZYDeviceInfo DeviceInfo();
CZYChnOSDCfg OsdCfg();
CZYAbilityFunctionOption Ability();
CZYChannelSetting ChannelSetting();
CZYSearchIPCInfo SearchIpc();
CZYChannelsState ChannelsState();
CZYChnCodeCfg ChnCodeCfg(int channel);
CZYCodeCfg CodeCfg();
CZYPtzPresetPointCfg PresetCfg();
CZYPtzAdvCfg PtzAdvCfg();
CZYPasswordRule PasswordRule();
CZYFishEyeChnShow FishEye();

// One filled object of every type, and an empty object of the same type beside it.
struct Pair
{
    std::unique_ptr<IZYConfig> filled;
    std::unique_ptr<IZYConfig> empty;
};
std::vector<Pair> AllObjects();

} // namespace samples
