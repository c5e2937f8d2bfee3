// A batch job over more devices than the process has descriptors for: every device connection
// passes the descriptor reserve, so the job ends with each device either changed or named as past
// the connection limit, and the program keeps the descriptors its window needs.
#include "CDlgTip.h"
#include "ChildFleetBatchFixture.h"
#include "Language.h"
#include "OpenDescriptors.h"
#include "wire/DescriptorReserve.h"

#include <QTimer>

namespace {

using BatchDescriptorReserve = ChildFleetBatchFixture;

// As in a container or a locked-down session.
constexpr long kTightLimit = 256;

TEST_F(BatchDescriptorReserve, APasswordJobOverMoreDevicesThanDescriptorsEndsAndKeepsTheReserve)
{
    constexpr int kDevices = 300;
    ChildFleet fleet;
    const std::vector<std::string> macs = OpenAndCheckAll(fleet, kDevices, "127.63.0.1", 500);
    ASSERT_EQ(macs.size(), static_cast<std::size_t>(kDevices));

    int changed = 0;
    int pastTheLimit = 0;
    {
        const ScopedSoftDescriptorLimit tight(kTightLimit);
        ASSERT_TRUE(tight.IsSet());
        ChangePasswordOnPanel("zeduv", "Nw-pass9x");
        ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }, 120000));
        EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
        // The job keeps each device's login, as it should, yet the reserve stays free.
        EXPECT_LE(CountOpenDescriptors().open, kTightLimit - kestrel::wire::DescriptorReserve::kReserve);
        // The window still answers.
        bool answered = false;
        QTimer::singleShot(0, [&answered] { answered = true; });
        EXPECT_TRUE(WaitUntil([&answered] { return answered; }, 1000));
        changed = ItemsWithStatus(macs, "tx.success");
        pastTheLimit = ItemsWithStatus(macs, "info.Connection_limit");
    }
    EXPECT_EQ(changed + pastTheLimit, kDevices) << "every device is either changed or past the limit";
    EXPECT_GT(changed, 0);
    EXPECT_GT(pastTheLimit, 0) << "the limit was never met: the test proves nothing";
    EXPECT_EQ(ItemsWithStatus(macs, "info.Login_fail"), 0) << "right credentials read as a failed login";

    // Each device holds the password its row says.
    for (const std::string& mac : macs) {
        const DeviceRecord& record = RecordOf(ItemOf(mac));
        const bool itemChanged = ItemText(mac).endsWith(CLanguage::Text("tx.success"));
        EXPECT_TRUE(CanLogIn(record.ip.c_str(), record.tcpPort, itemChanged ? "Nw-pass9x" : "zeduv")) << record.ip;
    }
}

// The password job keeps the logins of the devices it changed; the upgrade of the same devices
// that follows restarts them, so it first lets those logins go instead of waiting for the
// descriptors they hold. The devices it changed log in again with their new password and without a
// prompt; the first one it did not reach asks once, for the fleet's password, so every device is
// upgraded.
TEST_F(BatchDescriptorReserve, AnUpgradeAfterAPasswordJobAtTheLimitIsNotStarvedByItsKeptLogins)
{
    constexpr int kDevices = 300;
    ChildFleet fleet;
    const std::vector<std::string> macs = OpenAndCheckAll(fleet, kDevices, "127.65.0.1", 500);
    ASSERT_EQ(macs.size(), static_cast<std::size_t>(kDevices));
    const std::string firmware = WriteFirmware("V7.4.0");

    std::vector<std::string> changed;
    {
        const ScopedSoftDescriptorLimit tight(kTightLimit);
        ASSERT_TRUE(tight.IsSet());
        ChangePasswordOnPanel("zeduv", "Nw-pass9x");
        ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }, 120000));
        for (const std::string& mac : macs) {
            if (ItemText(mac).endsWith(CLanguage::Text("tx.success")))
                changed.push_back(mac);
        }
        ASSERT_FALSE(changed.empty());
        ASSERT_LT(changed.size(), macs.size()) << "the limit was never met: the test proves nothing";
        // The logins the job kept leave less room than the upgrade needs for one device.
        ASSERT_LT(kTightLimit - CountOpenDescriptors().open,
                  CDlgOperate::kUpgradeDescriptorsPerDevice + CDlgOperate::kUpgradeDescriptorReserve);
        const int prompts = m_prompts;

        CDlgTip::clearShownMessages();
        // A few times what the job takes; the starved walk took ten minutes.
        ASSERT_TRUE(UpgradeChecked(firmware, 180000)) << "the upgrade did not end";
        EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
        EXPECT_EQ(ItemsWithStatus(changed, "tx.success"), static_cast<int>(changed.size()));
        EXPECT_EQ(ItemsWithStatus(macs, "tx.success"), kDevices);
        EXPECT_EQ(Page()->m_nFailed, 0);
        EXPECT_EQ(m_prompts, prompts + 1);
    }
    EXPECT_EQ(DevicesAtVersion(changed, "V7.4.0"), static_cast<int>(changed.size()));
    EXPECT_EQ(DevicesAtVersion(macs, "V7.4.0"), kDevices);
    // The devices the password job changed still hold their new password.
    for (const std::string& mac : changed) {
        const DeviceRecord& record = RecordOf(ItemOf(mac));
        EXPECT_TRUE(CanLogIn(record.ip.c_str(), record.tcpPort, "Nw-pass9x")) << record.ip;
    }
}

} // namespace
