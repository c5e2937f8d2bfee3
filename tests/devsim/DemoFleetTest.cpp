#include "DeviceRecord.h"
#include "FleetFile.h"
#include "KestrelConfig.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

// The demonstration fleet as it ships, read by the simulator and passed through the program's own
// customer filter, so that what the fleet's comments say about that filter stays true.
namespace {

using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;

std::vector<DeviceState> DemoFleet()
{
    std::vector<DeviceState> devices;
    std::string error;
    EXPECT_TRUE(FleetFile::load(KESTREL_SOURCE_DIR "/devsim/fleets/demo.fleet", devices, error)) << error;
    return devices;
}

// The MACs of the fleet's devices that the customer filter keeps under customerId.
std::set<std::string> KeptMacs(const std::vector<DeviceState>& devices, const std::string& customerId)
{
    DeviceMap map;
    for (const DeviceState& device : devices) {
        DeviceRecord record;
        record.mac = device.mac;
        record.customerCode = device.customerCode;
        InsertDevice(map, record);
    }
    FilterByCustomer(map, customerId);
    std::set<std::string> kept;
    for (const auto& [mac, record] : map)
        kept.insert(mac);
    return kept;
}

std::set<std::string> AllMacs(const std::vector<DeviceState>& devices)
{
    std::set<std::string> macs;
    for (const DeviceState& device : devices)
        macs.insert(device.mac);
    return macs;
}

TEST(DemoFleet, TheShippedCustomerIdListsEveryDeviceOfIt)
{
    const std::vector<DeviceState> devices = DemoFleet();
    ASSERT_EQ(devices.size(), 8u);
    // The id as the program reads it from the shipped tree: deciphered, and holding C0000.
    KestrelConfig config(KESTREL_SOURCE_DIR "/resources/");
    config.LoadConfig();
    ASSERT_EQ(config.CustomerId(), "C0000C0001");
    EXPECT_EQ(KeptMacs(devices, config.CustomerId()), AllMacs(devices));
}

TEST(DemoFleet, AnIdOfOtherCustomersDropsOnlyTheForeignDevice)
{
    const std::vector<DeviceState> devices = DemoFleet();
    std::set<std::string> expected = AllMacs(devices);
    // The device of customer C0777.
    ASSERT_EQ(expected.erase("02:4B:44:00:00:08"), 1u);
    EXPECT_EQ(KeptMacs(devices, "C0001"), expected);
}

} // namespace
