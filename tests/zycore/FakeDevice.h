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
#include "DeviceTransport.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An in-memory device behind the transport interface: it keeps the state the configuration
// objects read and write and changes it as written, so tests can look at the device afterwards.
struct FakeDeviceState
{
    enum class Fault
    {
        None,
        Silent,    // every request times out
        Refuse,    // every request is refused
        Garbage,   // answers that do not decode
        WrongType, // answers carrying another object
        Truncated, // answers cut short
    };

    std::mutex mutex;
    std::string user = "admin";
    std::string password = "p@ss:w/rd@";
    Fault fault = Fault::None;

    CZYDeviceInfo deviceInfo;
    std::vector<CZYChnOSDCfg> osd;
    CZYAbilityFunctionOption ability;
    CZYChannelSetting channels;
    CZYSearchIPCInfo search;
    CZYChannelsState states;
    std::vector<CZYChnCodeCfg> codec;
    CZYPtzPresetPointCfg presets;
    bool tourEnabled = false;
    CZYPasswordRule passwordRule;
    std::vector<int> fishEyeShow;

    // What arrived.
    std::vector<std::uint32_t> commands;
    std::vector<int> timeouts;
    std::vector<std::array<int, 5>> ptz;
    std::string upgradeKey = "61619090242473735858030347471212";
    std::vector<std::uint8_t> firmware;
    std::uint32_t firmwareSize = 0;
    bool upgradeEnded = false;
    int upgradeProgress = 0;
    bool upgradeFails = false;
};

std::shared_ptr<FakeDeviceState> MakeFakeDevice();

class FakeDevice final : public DeviceTransport
{
public:
    explicit FakeDevice(std::shared_ptr<FakeDeviceState> state) : m_state(std::move(state)) {}

    int Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                std::vector<std::uint8_t>& answer, int timeoutMs) override;

    // A factory that connects every valid URL to the device and checks its user name and password.
    static DeviceTransportFactory Factory(std::shared_ptr<FakeDeviceState> state);

private:
    int Handle(std::uint32_t command, const std::vector<std::uint8_t>& body,
               std::vector<std::uint8_t>& answer);

    std::shared_ptr<FakeDeviceState> m_state;
};
