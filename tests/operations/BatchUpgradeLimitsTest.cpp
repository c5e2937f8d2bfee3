// Upgrades of the batch page and the descriptors they hold: a list far larger than a desktop's
// soft descriptor limit upgrades whole, and a device given up on leaves no connection open.
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "ChildFleetBatchFixture.h"
#include "DeviceConnections.h"
#include "OpenDescriptors.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using BatchUpgradeLimits = ChildFleetBatchFixture;

// A desktop's usual soft limit; the hard limit stays where it is.
constexpr long kDesktopSoftLimit = 1024;

// Two connections per device while it upgrades make 1200 for 600 devices: more than the limit. The
// installations take long enough that, started all at once, they would all hold them together.
TEST_F(BatchUpgradeLimits, SixHundredDevicesUpgradeUnderADesktopsSoftLimit)
{
    constexpr int kDevices = 600;
    ChildFleet fleet;
    const std::vector<std::string> macs = OpenAndCheckAll(fleet, kDevices, "127.62.0.1", 12000);
    ASSERT_EQ(macs.size(), static_cast<std::size_t>(kDevices));
    const std::string firmware = WriteFirmware("V7.0.0");

    const ScopedSoftDescriptorLimit desktop(kDesktopSoftLimit);
    ASSERT_TRUE(desktop.IsSet());
    DescriptorPeak peak(std::chrono::milliseconds(2));
    peak.Start();
    ASSERT_TRUE(UpgradeChecked(firmware, 240000));
    const OpenDescriptors most = peak.Stop();

    EXPECT_EQ(ItemsWithStatus(macs, "tx.success"), kDevices);
    EXPECT_EQ(Page()->m_nSucceeded, kDevices);
    EXPECT_EQ(Page()->m_nFailed, 0);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    EXPECT_EQ(BoxesWith("info.Login_fail"), 0);
    // The limit was never reached: no socket of the job was refused.
    EXPECT_LT(most.open, kDesktopSoftLimit) << most.sockets << " of them sockets";
    // Nothing of the job stays open towards the devices.
    EXPECT_TRUE(WaitUntil([] { return CountDeviceConnections("", 9600).open == 0; }, 10000))
        << CountDeviceConnections("", 9600).open << " connections still open";

    // Every device runs the new firmware.
    EXPECT_EQ(DevicesAtVersion(macs, "V7.0.0"), kDevices);
}

// The recorder of the batch fleet stalls at 30 % of its installation; the stall check gives it up.
TEST_F(BatchUpgradeLimits, AStalledDeviceKeepsNoConnectionAfterTheEndBox)
{
    OpenBatch();
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    Page()->Timers().setTimer(CDlgOperate::kStallTimerId, 300);
    const std::string firmware = WriteFirmware("V7.0.0");
    Check({kMacRecorder});
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        CDlgTip::clearShownMessages();
        ASSERT_TRUE(UpgradeChecked(firmware, 20000));
        EXPECT_EQ(ItemText(kMacRecorder), StatusText("127.1.0.24", "tx.fail"));
        EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
        EXPECT_EQ(RecordOf(ItemOf(kMacRecorder)).loggedIn, 0);
        EXPECT_EQ(RecordOf(ItemOf(kMacRecorder)).upgradeHandle, 0);
        EXPECT_TRUE(WaitUntil([] { return CountDeviceConnections("127.1.0.24", 9624).open == 0; }, 3000))
            << CountDeviceConnections("127.1.0.24", 9624).open << " connections to the recorder";
        EXPECT_EQ(Device(kMacRecorder).upgradeCount, 0);
    }
    // Each round asked for the login again: the one before had ended.
    EXPECT_EQ(m_prompts, 2);
}

} // namespace
